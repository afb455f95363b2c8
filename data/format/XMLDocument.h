// The XML document reader: expat's events build an element tree of XMLNode, searched by name.
// Every failure, of a parse or of a lookup, is thrown as XMLException.
//
// A document and its tree belong to the thread that parses and reads them; nothing here is
// locked. Each parse keeps its parser and its current node in its own document, so parses of
// different documents may run at the same time on different threads.
#pragma once

#include <expat.h>

#include <cstdint>
#include <cstdio>
#include <string>

enum XMLExceptionCode
{
    PARSER_CREATE_FAILED = 1,
    FILE_ERROR = 2,
    PARSE_ERROR = 3, // also a failure to allocate memory while building the tree
    ATTRIBUTE_NOT_FOUND = 4,
    ELEMENT_NOT_FOUND = 5,
};

class XMLNode;

class XMLException
{
public:
    XMLException(int code, int line, const char* text) : code(code), line(line), text(text ? text : "") {}

    int code;
    int line;         // the parser's line, or the line of the node searched, or 0
    std::string text; // the name looked for, or empty
};

// An ordered list of node pointers: count and element by index, and iteration.
class XMLNodeList
{
public:
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    XMLNode* operator[](size_t index) const { return m_items[index]; }
    XMLNode* const* begin() const { return m_items; }
    XMLNode* const* end() const { return m_items + m_count; }

private:
    friend class XMLDocument;
    XMLNode** m_items = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0; // 0: the storage is part of the element's own block
};

// One element, or one attribute of an element. A node owns its name, its text, its children
// and its attribute nodes; they are freed together with the document (XMLDocument::Close).
//
// Memory: an element, its attribute nodes with their list, and all their names and values are
// one allocation, so that a tree of tens of thousands of small elements costs few.
class XMLNode
{
public:
    XMLNode() = default;
    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;

    // The first child element named name; throws {ELEMENT_NOT_FOUND, line, name}.
    XMLNode* GetChild(const char* name) const;
    // The first attribute named name (its value is the node's text); throws
    // {ATTRIBUTE_NOT_FOUND, line, name}.
    XMLNode* GetAttribute(const char* name) const;
    // As GetAttribute, null instead of throwing.
    XMLNode* FindAttribute(const char* name) const;

    int GetChildCount() const { return (int)children.size(); }
    XMLNode* GetChildAt(int index) const { return children[(size_t)index]; }

    XMLNode* parent = nullptr; // not owned; the element carrying an attribute node
    int line = 0;              // line of the start tag; 0 for the document root

private:
    friend class XMLDocument;
    // Length of an element's text while a parse appends to it; its room is the next power of
    // two, so text arriving in many pieces grows in amortised linear time. Beside line, where
    // it fills what would be padding: a tree holds hundreds of thousands of nodes.
    uint32_t m_textLength = 0;

public:
    XMLNodeList children;      // document order
    XMLNodeList attributes;    // document order
    char* name = nullptr;      // UTF-8
    char* text = nullptr;      // element: collected character data or null;
                               // attribute: its value, never null
};

// The root of a tree (name "", line 0) and the parses that fill it. Each successful parse
// adds its top-level element to the root's children.
class XMLDocument : public XMLNode
{
public:
    XMLDocument();
    ~XMLDocument();
    XMLDocument(const XMLDocument&) = delete;
    XMLDocument& operator=(const XMLDocument&) = delete;

    // Bytes that the parser and the tree may take together in the parses that follow; 0 (the
    // default) sets no bound. Beyond it a parse fails as one that runs out of memory
    // (PARSE_ERROR): for documents from outside, whose few megabytes could otherwise become
    // hundreds in the tree (tiny elements, deep nesting, thousands of attributes).
    void SetMemoryLimit(size_t bytes) { m_memoryLimit = bytes; }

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
    void StopOutOfMemory();
    // Counts bytes for the tree against the limit; false when they would pass it.
    bool ReserveTree(size_t bytes);

    // The parser's memory functions: every block carries its size and its document, so that
    // the parser's bytes are counted against that document's limit.
    static void* ParserMalloc(size_t size);
    static void* ParserRealloc(void* block, size_t size);
    static void ParserFree(void* block);

    static void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL OnEndElement(void* userData, const XML_Char* name);
    static void XMLCALL OnCharacterData(void* userData, const XML_Char* data, int length);

    // Frees every node below the root, without recursion: a deeply nested document must
    // not exhaust the stack.
    void FreeTree();

    XMLNode* m_current = nullptr; // the element the parser is inside
    bool m_outOfMemory = false;   // a handler could not allocate and stopped the parser
    size_t m_memoryLimit = 0;     // 0: none
    size_t m_parserBytes = 0;     // held by the parser now
    size_t m_treeBytes = 0;       // held by the tree
    char m_emptyName[1] = {'\0'};  // the root's name
};
