/*
 * Feeds text or a file to expat and turns its callbacks into a tree of heap-allocated nodes, which
 * callers then search by name. A parse runs from BeginParse, through pieces handed to XML_Parse,
 * to EndParse; during it the handlers share a current-node pointer that moves down at a start tag
 * and back to the parent at an end tag. Failures leave as exceptions, but a handler can only set a
 * flag and stop the parser. A failed parse keeps its parser, file and partial tree until Close; a
 * new parse replaces the first two and adds to the tree.
 */
#include "data/XMLDocument.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// A malloc'ed copy of length bytes plus a terminating NUL; throws std::bad_alloc.
char* CopyText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* CopyText(const char* text)
{
    return CopyText(text, std::strlen(text));
}

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

XMLNode* FindByName(const std::vector<XMLNode*>& nodes, const char* name)
{
    // The comparison is case-sensitive, and with duplicate names the earliest node wins. Nodes
    // enter the tree only once named, so strcmp never gets a null name from a parsed tree.
    for (XMLNode* node : nodes)
    {
        if (std::strcmp(node->name, name) == 0)
            return node;
    }
    return nullptr;
}

int CurrentLine(XML_Parser parser)
{
    XML_Size line = XML_GetCurrentLineNumber(parser);
    // Clamps rather than wraps, so a huge line number cannot turn negative.
    return line > (XML_Size)INT_MAX ? INT_MAX : (int)line;
}

} // namespace

// --- XMLNode --------------------------------------------------------------------------------

XMLNode::~XMLNode()
{
    FreeChildren();
    std::free(name);
    std::free(text);
}

// Uses a heap-allocated work list in place of the call stack. Each node's lists are moved into it
// and emptied before the delete, so the destructor, which calls this method again, finds nothing
// to descend into.
void XMLNode::FreeChildren()
{
    std::vector<XMLNode*> pending;
    pending.swap(children);
    pending.insert(pending.end(), attributes.begin(), attributes.end());
    attributes.clear();
    while (!pending.empty())
    {
        XMLNode* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        pending.insert(pending.end(), node->attributes.begin(), node->attributes.end());
        node->children.clear();
        node->attributes.clear();
        delete node;
    }
}

XMLNode* XMLNode::GetChild(const char* name) const
{
    XMLNode* child = FindByName(children, name);
    // The line reported is that of the node searched, since a missing child has none.
    if (!child)
        throw XMLException(ELEMENT_NOT_FOUND, line, name);
    return child;
}

XMLNode* XMLNode::GetAttribute(const char* name) const
{
    XMLNode* attribute = FindByName(attributes, name);
    if (!attribute)
        throw XMLException(ATTRIBUTE_NOT_FOUND, line, name);
    return attribute;
}

XMLNode* XMLNode::FindAttribute(const char* name) const
{
    return FindByName(attributes, name);
}

// --- XMLDocument ----------------------------------------------------------------------------

XMLDocument::XMLDocument()
{
    // On the heap because Close and the node destructor release it with free.
    name = CopyText("");
}

XMLDocument::~XMLDocument()
{
    Close();
}

void XMLDocument::Close()
{
    if (parser)
        XML_ParserFree(parser);
    parser = nullptr;
    if (file)
        std::fclose(file);
    file = nullptr;
    m_current = nullptr;
    FreeChildren();
    std::free(name);
    // The pointers are nulled because the destructors run the same releases again after an
    // explicit Close.
    name = nullptr;
}

void XMLDocument::BeginParse()
{
    // A parse that failed earlier leaves its parser and file until Close; a new parse
    // replaces them.
    if (parser)
        XML_ParserFree(parser);
    if (file)
        std::fclose(file);
    file = nullptr;

    parser = XML_ParserCreate(nullptr);
    if (!parser)
        throw XMLException(PARSER_CREATE_FAILED, 0, "");
    XML_SetElementHandler(parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(parser, OnCharacterData);
    XML_SetUserData(parser, this);
    // Starting at the root makes the top-level element its child, beside those of earlier parses.
    m_current = this;
    m_outOfMemory = false;
}

void XMLDocument::EndParse()
{
    if (file)
        std::fclose(file);
    file = nullptr;
    XML_ParserFree(parser);
    parser = nullptr;
    m_current = nullptr;
}

void XMLDocument::ThrowParseError()
{
    // The line must be read while the parser still exists, so it is not freed here.
    throw XMLException(PARSE_ERROR, CurrentLine(parser), "");
}

void XMLDocument::ParseString(const char* text)
{
    size_t length = std::strlen(text);
    if (length == 0)
        throw XMLException(PARSE_ERROR, 0, "");
    BeginParse();
    // expat takes an int length; longer texts go in pieces, which expat treats alike.
    while (length > 0)
    {
        // For example, 3,000,000,000 bytes go as 2,147,483,647 and then 852,516,353.
        int piece = length > (size_t)INT_MAX ? INT_MAX : (int)length;
        if (XML_Parse(parser, text, piece, XML_FALSE) != XML_STATUS_OK)
            ThrowParseError();
        text += piece;
        length -= (size_t)piece;
    }
    // The empty final call tells expat the input is over; only then can it report an element left
    // open.
    if (XML_Parse(parser, nullptr, 0, XML_TRUE) != XML_STATUS_OK)
        ThrowParseError();
    EndParse();
}

void XMLDocument::ParseFile(const char* path)
{
    BeginParse();
    file = std::fopen(path, "r");
    if (!file)
        throw XMLException(FILE_ERROR, 0, "");
    char buffer[256];
    while (!std::feof(file))
    {
        size_t read = std::fread(buffer, 1, sizeof buffer, file);
        // A 600-byte file arrives as 256, 256 and 88 bytes, the short read setting end of file. At
        // exactly 512 bytes a third read returns 0 and is skipped.
        if (read > 0 && XML_Parse(parser, buffer, (int)read, XML_FALSE) != XML_STATUS_OK)
            ThrowParseError();
        if (std::ferror(file))
            throw XMLException(FILE_ERROR, 0, "");
    }
    if (XML_Parse(parser, nullptr, 0, XML_TRUE) != XML_STATUS_OK)
        ThrowParseError();
    EndParse();
}

// The handlers run inside expat's C frames, which an exception must not cross: a failed
// allocation stops the parser instead, and the parse reports it as a parse error.

void XMLCALL XMLDocument::OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    XMLDocument* document = static_cast<XMLDocument*>(userData);
    // Expat may still deliver some callbacks after XML_StopParser, so each handler checks the flag
    // first.
    if (document->m_outOfMemory)
        return;
    XMLNode* element = nullptr;
    try
    {
        element = new XMLNode;
        element->name = CopyText(name);
        element->parent = document->m_current;
        element->line = CurrentLine(document->parser);
        for (const XML_Char** pair = attributes; pair[0]; pair += 2)
        {
            XMLNode* attribute = new XMLNode;
            // Attached before its strings are copied, so that deleting the element also frees a
            // half-built attribute.
            element->attributes.push_back(attribute);
            attribute->parent = element;
            attribute->line = element->line;
            attribute->name = CopyText(pair[0]);
            attribute->text = CopyText(pair[1]);
        }
        // Linked last: until this succeeds the element belongs to this handler alone, and the
        // catch block can delete it without leaving a dangling pointer in the tree.
        document->m_current->children.push_back(element);
    }
    catch (const std::bad_alloc&)
    {
        delete element;
        document->m_outOfMemory = true;
        XML_StopParser(document->parser, XML_FALSE);
        return;
    }
    document->m_current = element;
}

void XMLCALL XMLDocument::OnEndElement(void* userData, const XML_Char*)
{
    XMLDocument* document = static_cast<XMLDocument*>(userData);
    if (document->m_outOfMemory)
        return;
    document->m_current = document->m_current->parent;
}

void XMLCALL XMLDocument::OnCharacterData(void* userData, const XML_Char* data, int length)
{
    XMLDocument* document = static_cast<XMLDocument*>(userData);
    if (document->m_outOfMemory || length <= 0)
        return;
    bool blank = true;
    for (int i = 0; i < length && blank; ++i)
        blank = IsWhiteSpace(data[i]);
    // Indentation between tags thus leaves an element's text null.
    if (blank)
        return;

    XMLNode* node = document->m_current;
    size_t needed = node->m_textLength + (size_t)length + 1;
    if (needed > node->m_textCapacity)
    {
        // At least doubles, the needed size including the NUL. Five bytes into an empty node
        // allocate 6; three more need 9 and get 12; another two need 11 and fit.
        size_t capacity = needed < 2 * node->m_textCapacity ? 2 * node->m_textCapacity : needed;
        char* grown = static_cast<char*>(std::realloc(node->text, capacity));
        // The old block stays valid when realloc fails and is still owned by the node, which frees
        // it later.
        if (!grown)
        {
            document->m_outOfMemory = true;
            XML_StopParser(document->parser, XML_FALSE);
            return;
        }
        node->text = grown;
        node->m_textCapacity = capacity;
    }
    std::memcpy(node->text + node->m_textLength, data, (size_t)length);
    node->m_textLength += (size_t)length;
    node->text[node->m_textLength] = '\0';
}
