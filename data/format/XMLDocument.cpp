/*
 * Feeds a string or a file to expat in pieces and turns its callbacks into a tree of nodes.
 * BeginParse creates the parser and points m_current at the root; the start handler appends an
 * element there and steps into it, the end handler steps back up, and text goes to the current
 * node. Parser and tree bytes are counted apart but checked against one shared limit. A handler
 * that cannot allocate sets m_outOfMemory and stops expat, and the parse call then throws.
 */
#include "data/format/XMLDocument.h"

#include "simple/Files.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

XMLNode* FindByName(const XMLNodeList& nodes, const char* name)
{
    // The first byte rules out most names without a call.
    for (XMLNode* node : nodes)
    {
        if (node->name[0] == name[0] && std::strcmp(node->name, name) == 0)
            return node;
    }
    return nullptr;
}

int CurrentLine(XML_Parser parser)
{
    // XML_Size is unsigned, so a line beyond INT_MAX is reported as INT_MAX instead of turning
    // negative.
    XML_Size line = XML_GetCurrentLineNumber(parser);
    return line > (XML_Size)INT_MAX ? INT_MAX : (int)line;
}

// The document whose parse runs on this thread: the parser's allocations are counted there.
thread_local XMLDocument* t_parsing = nullptr;

// Sets t_parsing for one parse call, whichever way it ends.
class CParsing
{
public:
    // The previous value is kept, so a parse nested in another on the same thread hands the
    // accounting back to the outer document.
    explicit CParsing(XMLDocument* document) : m_previous(t_parsing) { t_parsing = document; }
    ~CParsing() { t_parsing = m_previous; }
    CParsing(const CParsing&) = delete;
    CParsing& operator=(const CParsing&) = delete;

private:
    XMLDocument* m_previous;
};

// Before each block of the parser's: its size and its document; 16 bytes keep the alignment.
struct alignas(16) SParserBlock
{
    // Null when no parse was running on the thread at allocation; such a block is not counted.
    XMLDocument* document;
    size_t size;
};

// The room an element's text of length bytes (plus its NUL) has: the next power of two.
size_t TextRoom(size_t length)
{
    // A length of 15 needs 16 bytes with its NUL and stays at 16; a length of 16 needs 17 and gets
    // 32.
    size_t room = 16;
    while (room < length + 1)
        room *= 2;
    return room;
}

} // namespace

// --- XMLNode --------------------------------------------------------------------------------

XMLNode* XMLNode::GetChild(const char* name) const
{
    XMLNode* child = FindByName(children, name);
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
    name = m_emptyName;
}

XMLDocument::~XMLDocument()
{
    Close();
}

void XMLDocument::Close()
{
    // Freeing the parser runs ParserFree, which writes to this document's m_parserBytes, so the
    // document must still exist here. Each pointer is cleared once released, which lets the
    // destructor call Close again.
    if (parser)
        XML_ParserFree(parser);
    parser = nullptr;
    if (file)
        std::fclose(file);
    file = nullptr;
    m_current = nullptr;
    FreeTree();
    name = nullptr;
}

void XMLDocument::FreeTree()
{
    m_treeBytes = 0;
    // The root is the document itself, not an allocated block, so the walk starts from copies of
    // its child pointers, taken before their array is freed.
    std::vector<XMLNode*> pending(children.begin(), children.end());
    std::free(children.m_items);
    children = XMLNodeList();
    while (!pending.empty())
    {
        XMLNode* element = pending.back();
        pending.pop_back();
        // The children are queued before their parent's array and block go, since nothing else
        // points to them.
        pending.insert(pending.end(), element->children.begin(), element->children.end());
        std::free(element->children.m_items);
        std::free(element->text);
        std::free(element); // with its attributes and names
    }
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

    static const XML_Memory_Handling_Suite suite = {ParserMalloc, ParserRealloc, ParserFree};
    parser = XML_ParserCreate_MM(nullptr, &suite, nullptr);
    if (!parser)
        throw XMLException(PARSER_CREATE_FAILED, 0, "");
    XML_SetElementHandler(parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(parser, OnCharacterData);
    XML_SetUserData(parser, this);
    // A failed parse leaves m_current somewhere inside its partial tree; the next one has to start
    // from the root again.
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
    // The line is read from the failed parser, which is still there because EndParse has not run.
    throw XMLException(PARSE_ERROR, CurrentLine(parser), "");
}

void XMLDocument::ParseString(const char* text)
{
    // Set before BeginParse, so that what expat allocates while creating the parser is counted
    // too.
    CParsing parsing(this);
    size_t length = std::strlen(text);
    if (length == 0)
        throw XMLException(PARSE_ERROR, 0, "");
    BeginParse();
    // expat takes an int length; longer texts go in pieces, which expat treats alike.
    while (length > 0)
    {
        int piece = length > (size_t)INT_MAX ? INT_MAX : (int)length;
        if (XML_Parse(parser, text, piece, XML_FALSE) != XML_STATUS_OK)
            ThrowParseError();
        text += piece;
        length -= (size_t)piece;
    }
    // The final call, without data, lets expat report a text that ends too early, such as one with
    // an unclosed element.
    if (XML_Parse(parser, nullptr, 0, XML_TRUE) != XML_STATUS_OK)
        ThrowParseError();
    EndParse();
}

void XMLDocument::ParseFile(const char* path)
{
    CParsing parsing(this);
    BeginParse();
    file = Simple::OpenFile(path, "r"); // a UTF-8 path, as every narrow string
    if (!file)
        throw XMLException(FILE_ERROR, 0, "");
    // Pieces of 256 bytes, read straight into the parser's own buffer.
    while (!std::feof(file))
    {
        // Null when expat cannot get the memory, which includes a refusal by ParserMalloc or
        // ParserRealloc at the limit.
        void* buffer = XML_GetBuffer(parser, 256);
        if (!buffer)
            ThrowParseError();
        size_t read = std::fread(buffer, 1, 256, file);
        // Bytes that arrived before a read error are parsed first, so a syntax error in them is
        // reported rather than FILE_ERROR.
        if (read > 0 && XML_ParseBuffer(parser, (int)read, XML_FALSE) != XML_STATUS_OK)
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
    // expat may still deliver events after being stopped. Without this check in the handlers, the
    // end of an element that was never added would move m_current one level too high.
    if (document->m_outOfMemory)
        return;
    XMLNode* current = document->m_current;
    XMLNodeList& siblings = current->children;
    if (siblings.m_count == siblings.m_capacity)
    {
        // Capacities run 4, 8, 16 and so on. Growing from 2^30 gives 2^31, which the next test
        // refuses, so the doubling cannot wrap. Just the added slots are charged: 4 pointers when
        // going from 4 to 8.
        uint32_t capacity = siblings.m_capacity < 4 ? 4 : 2 * siblings.m_capacity;
        void* grown = capacity <= UINT32_MAX / 2 &&
                              document->ReserveTree((capacity - siblings.m_capacity) * sizeof(XMLNode*))
                          ? std::realloc(siblings.m_items, capacity * sizeof(XMLNode*))
                          : nullptr;
        if (!grown)
            return document->StopOutOfMemory();
        siblings.m_items = static_cast<XMLNode**>(grown);
        siblings.m_capacity = capacity;
    }

    // One block holds the element, its attribute nodes, their list, and every name and value:
    // [element][attribute nodes][attribute list][texts]. The lengths are measured once; those
    // of a few attributes fit on the stack.
    size_t count = 0;
    // expat passes names and values alternately, ended by a null; count is the number of pairs.
    while (attributes[2 * count])
        ++count;
    // Two lengths per attribute: 16 attributes fit here, a 17th moves them all to the heap.
    size_t stackLengths[32];
    std::vector<size_t> heapLengths;
    size_t* lengths = stackLengths;
    if (2 * count > sizeof stackLengths / sizeof stackLengths[0])
    {
        try
        {
            heapLengths.resize(2 * count);
        }
        catch (const std::bad_alloc&)
        {
            return document->StopOutOfMemory();
        }
        lengths = heapLengths.data();
    }
    size_t nameLength = std::strlen(name);
    size_t textBytes = nameLength + 1;
    for (size_t i = 0; i < 2 * count; ++i)
    {
        lengths[i] = std::strlen(attributes[i]);
        textBytes += lengths[i] + 1;
    }
    // For an element a with the attribute b="cd", textBytes is 2 + 2 + 3 = 7, added to two nodes
    // and one list pointer. The characters come last because they need no alignment.
    size_t blockBytes = sizeof(XMLNode) + count * (sizeof(XMLNode) + sizeof(XMLNode*)) + textBytes;
    void* block = document->ReserveTree(blockBytes) ? std::malloc(blockBytes) : nullptr;
    if (!block)
        return document->StopOutOfMemory();
    // FreeTree releases the block with free and runs no destructor, so XMLNode can hold only
    // members that need none.
    XMLNode* element = new (block) XMLNode;
    XMLNode* nodes = element + 1;
    XMLNode** list = reinterpret_cast<XMLNode**>(nodes + count);
    char* texts = reinterpret_cast<char*>(list + count);
    auto copy = [&texts](const char* source, size_t length) {
        char* copied = texts;
        std::memcpy(copied, source, length + 1);
        texts += length + 1;
        return copied;
    };
    element->name = copy(name, nameLength);
    element->parent = current;
    element->line = CurrentLine(document->parser);
    for (size_t i = 0; i < count; ++i)
    {
        XMLNode* attribute = new (nodes + i) XMLNode;
        attribute->parent = element;
        attribute->line = element->line;
        attribute->name = copy(attributes[2 * i], lengths[2 * i]);
        attribute->text = copy(attributes[2 * i + 1], lengths[2 * i + 1]);
        list[i] = attribute;
    }
    if (count > 0)
    {
        element->attributes.m_items = list;
        element->attributes.m_count = (uint32_t)count;
    }

    // Linked in after the last allocation has succeeded, so a failure leaves no half-built element
    // in the tree.
    siblings.m_items[siblings.m_count++] = element;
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
    // Judged for each piece expat delivers: an element with nothing but indentation between its
    // children keeps a null text.
    bool blank = true;
    for (int i = 0; i < length && blank; ++i)
        blank = IsWhiteSpace(data[i]);
    if (blank)
        return;

    // Text on both sides of a child is joined: x<b/>y gives its element "xy".
    XMLNode* node = document->m_current;
    size_t oldLength = node->m_textLength;
    size_t newLength = oldLength + (size_t)length;
    if (newLength >= UINT32_MAX)
        return document->StopOutOfMemory();
    size_t room = TextRoom(newLength);
    // Going from 10 to 14 bytes stays within 16 and allocates nothing; from 10 to 20 needs 32 and
    // charges the 16 added. The null test is needed because TextRoom(0) is already 16, though
    // nothing is allocated yet.
    if (!node->text || room != TextRoom(oldLength))
    {
        size_t added = node->text ? room - TextRoom(oldLength) : room;
        char* grown = document->ReserveTree(added) ? static_cast<char*>(std::realloc(node->text, room)) : nullptr;
        if (!grown)
            return document->StopOutOfMemory();
        node->text = grown;
    }
    std::memcpy(node->text + oldLength, data, (size_t)length);
    node->text[newLength] = '\0';
    node->m_textLength = (uint32_t)newLength;
}

void XMLDocument::StopOutOfMemory()
{
    // XML_FALSE makes the stop final: the running parse call returns an error, which ParseString
    // or ParseFile throws.
    m_outOfMemory = true;
    XML_StopParser(parser, XML_FALSE);
}

bool XMLDocument::ReserveTree(size_t bytes)
{
    // With a limit of 1000, 600 parser bytes and 300 tree bytes, 100 more fit and 101 are refused.
    // A refusal leaves the count unchanged.
    if (m_memoryLimit != 0 && m_parserBytes + m_treeBytes + bytes > m_memoryLimit)
        return false;
    m_treeBytes += bytes;
    return true;
}

void* XMLDocument::ParserMalloc(size_t size)
{
    XMLDocument* document = t_parsing;
    if (document && document->m_memoryLimit != 0 &&
        document->m_parserBytes + document->m_treeBytes + size > document->m_memoryLimit)
        return nullptr;
    auto* block = static_cast<SParserBlock*>(std::malloc(sizeof(SParserBlock) + size));
    if (!block)
        return nullptr;
    block->document = document;
    block->size = size;
    if (document)
        document->m_parserBytes += size;
    return block + 1;
}

void* XMLDocument::ParserRealloc(void* memory, size_t size)
{
    if (!memory)
        return ParserMalloc(size);
    SParserBlock* block = static_cast<SParserBlock*>(memory) - 1;
    // Taken from the block, not from t_parsing, so the bytes go to the document that was charged
    // for them.
    XMLDocument* document = block->document;
    size_t old = block->size;
    // Testing size > old first keeps size - old from wrapping; shrinking is never refused.
    if (document && size > old && document->m_memoryLimit != 0 &&
        document->m_parserBytes + document->m_treeBytes + (size - old) > document->m_memoryLimit)
        return nullptr;
    // realloc carries the header along, so the document pointer survives a move. On failure the
    // old block and its count stay valid.
    auto* grown = static_cast<SParserBlock*>(std::realloc(block, sizeof(SParserBlock) + size));
    if (!grown)
        return nullptr;
    grown->size = size;
    if (document)
        document->m_parserBytes = document->m_parserBytes - old + size;
    return grown + 1;
}

void XMLDocument::ParserFree(void* memory)
{
    if (!memory)
        return;
    SParserBlock* block = static_cast<SParserBlock*>(memory) - 1;
    if (block->document)
        block->document->m_parserBytes -= block->size;
    std::free(block);
}
