// The XML document reader: expat's events build an element tree of XMLNode, searched by name.
// Every failure, of a parse or of a lookup, is thrown as XMLException.
//
// A document and its tree belong to the thread that parses and reads them; nothing here is
// locked. Each parse keeps its parser and its current node in its own document, so parses of
// different documents may run at the same time on different threads.
#pragma once

#include <expat.h>

#include <cstdio>
#include <string>
#include <vector>

enum XMLExceptionCode
{
    PARSER_CREATE_FAILED = 1,
    FILE_ERROR = 2,
    PARSE_ERROR = 3, // also a failure to allocate memory while building the tree
    ATTRIBUTE_NOT_FOUND = 4,
    ELEMENT_NOT_FOUND = 5,
};

class XMLException
{
public:
    XMLException(int code, int line, const char* text) : code(code), line(line), text(text ? text : "") {}

    int code;
    int line;         // the parser's line, or the line of the node searched, or 0
    std::string text; // the name looked for, or empty
};

// One element, or one attribute of an element. A node owns its name, its text, its children
// and its attribute nodes.
class XMLNode
{
public:
    XMLNode() = default;
    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;
    ~XMLNode();

    // The first child element named name; throws {ELEMENT_NOT_FOUND, line, name}.
    XMLNode* GetChild(const char* name) const;
    // The first attribute named name (its value is the node's text); throws
    // {ATTRIBUTE_NOT_FOUND, line, name}.
    XMLNode* GetAttribute(const char* name) const;
    // As GetAttribute, null instead of throwing.
    XMLNode* FindAttribute(const char* name) const;

    int GetChildCount() const { return (int)children.size(); }
    XMLNode* GetChildAt(int index) const { return children[(size_t)index]; }

    XMLNode* parent = nullptr;        // not owned; the element carrying an attribute node
    int line = 0;                     // line of the start tag; 0 for the document root
    std::vector<XMLNode*> children;   // owned, document order
    std::vector<XMLNode*> attributes; // owned, document order
    char* name = nullptr;             // UTF-8
    char* text = nullptr;             // element: collected character data or null;
                                      // attribute: its value, never null

protected:
    // Frees everything below this node, without recursion: a deeply nested document
    // must not exhaust the stack.
    void FreeChildren();

private:
    friend class XMLDocument;
    // Length and allocated size of text while a parse appends to it, so that text arriving
    // in many pieces grows in amortised linear time.
    size_t m_textLength = 0;
    size_t m_textCapacity = 0;
};

// The root of a tree (name "", line 0) and the parses that fill it. Each successful parse
// adds its top-level element to the root's children.
class XMLDocument : public XMLNode
{
public:
    XMLDocument();
    ~XMLDocument();

    // Parses text up to its first NUL byte.
    void ParseString(const char* text);
    void ParseFile(const char* path);

    // Frees the parser, closes the file and frees the tree and the root's name. Called once
    // when the owner is done, after a failed parse too. The destructor does the same if the
    // owner did not.
    void Close();

    XML_Parser parser = nullptr; // the parse in progress, or a failed one until Close
    FILE* file = nullptr;        // the file of ParseFile, likewise

private:
    void BeginParse();
    void EndParse();
    [[noreturn]] void ThrowParseError();

    static void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL OnEndElement(void* userData, const XML_Char* name);
    static void XMLCALL OnCharacterData(void* userData, const XML_Char* data, int length);

    XMLNode* m_current = nullptr; // the element the parser is inside
    bool m_outOfMemory = false;   // a handler could not allocate and stopped the parser
};
