// An ordered map: a red-black tree keyed by unsigned comparison of integer or pointer keys,
// whose nodes are also chained in key order so that walking it costs nothing per step.
// Nodes come from a pool that allocates them in blocks (7 per block by default, never
// fewer than 4) and frees every block when the last node goes. Keys and values follow
// their element policies (SValue, SOwnedPtr) when an entry is removed or replaced and when
// the map is destroyed. Not thread-safe.
#pragma once

#include "simple/Policies.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace Simple
{

// SetAt descends from the root to an empty child position, takes a slot from the pool, links the
// node into both tree and chain, then restores the colours. Remove finds the node, takes it out of
// the tree, rebalances, and only then unlinks it from the chain and recycles its slot. Tree and
// chain share the same nodes and must change together: Erase relies on the chain to find a
// successor, and RemoveAll walks the chain alone. Nodes are never moved in memory, so a pointer to
// an entry holds until that entry is removed.
template <class KeyPolicy, class ValuePolicy>
class CMap
{
public:
    typedef typename KeyPolicy::Type Key;
    typedef typename ValuePolicy::Type Value;

    static_assert(std::is_integral<Key>::value || std::is_enum<Key>::value || std::is_pointer<Key>::value,
                  "CMap keys are compared as unsigned integers");

    // One entry; walk the map with GetFirst and GetNext.
    class CNode
    {
    public:
        const Key& GetKey() const { return m_key; }
        Value& GetValue() { return m_value; }
        const Value& GetValue() const { return m_value; }
        CNode* GetNext() const { return m_next; }
        CNode* GetPrev() const { return m_prev; }

    private:
        friend class CMap;
        CNode(const Key& key, const Value& value) : m_key(key), m_value(value) {}

        CNode* m_parent = nullptr;
        CNode* m_left = nullptr;
        CNode* m_right = nullptr;
        CNode* m_prev = nullptr; // key order
        CNode* m_next = nullptr;
        // A new node starts red because that leaves every path's black count as it was; only a red
        // parent can then break a rule, which InsertFixup repairs.
        bool m_red = true;
        Key m_key;
        Value m_value;
    };

    explicit CMap(int nodesPerBlock = 7) : m_nodesPerBlock(nodesPerBlock < 4 ? 4 : nodesPerBlock) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    virtual ~CMap() { RemoveAll(); }

    int GetCount() const { return m_count; }
    CNode* GetFirst() const { return m_first; }
    CNode* GetLast() const { return m_last; }

    // The value stored under key, or null.
    Value* Lookup(const Key& key) const
    {
        CNode* node = Find(key);
        return node ? &node->m_value : nullptr;
    }

    // Inserts the entry, or replaces the value of an existing key (the old value goes to its
    // policy unless it is the same object). False when memory runs out; nothing changes
    // then, and an owned value stays the caller's.
    bool SetAt(const Key& key, const Value& value)
    {
        // When the loop ends without a match, parent is the last node visited and left tells which
        // of its empty sides the key belongs on. A null parent means the map was empty.
        CNode* parent = nullptr;
        CNode* node = m_root;
        bool left = false;
        while (node)
        {
            parent = node;
            if (Less(key, node->m_key))
            {
                node = node->m_left;
                left = true;
            }
            else if (Less(node->m_key, key))
            {
                node = node->m_right;
                left = false;
            }
            else
            {
                // Setting the same owned pointer again must not destroy it, or the map would keep
                // a dangling pointer. On a replacement the stored key stays and the passed one is
                // not taken over.
                if (!SameObject(node->m_value, value))
                {
                    ValuePolicy::Destroy(node->m_value);
                    node->m_value = value;
                }
                return true;
            }
        }

        // Allocated before anything is linked, so a failure leaves tree, chain and count as they
        // were.
        CNode* fresh = NewNode(key, value);
        if (!fresh)
            return false;
        fresh->m_parent = parent;
        if (!parent)
        {
            m_root = m_first = m_last = fresh;
        }
        else if (left)
        {
            // The descent ended at parent's empty left side, so no key lies between the two: the
            // new node comes directly before parent in the chain. On the right side it comes
            // directly after.
            parent->m_left = fresh;
            LinkBefore(fresh, parent);
        }
        else
        {
            parent->m_right = fresh;
            LinkAfter(fresh, parent);
        }
        ++m_count;
        InsertFixup(fresh);
        return true;
    }

    // Removes the entry; its key and value go to their policies. False when there is none.
    bool Remove(const Key& key)
    {
        CNode* node = Find(key);
        if (!node)
            return false;
        Erase(node);
        return true;
    }

    void RemoveAll()
    {
        // Walks the chain, so no rebalancing is needed. The next pointer is read first because
        // DeleteNode reuses the node's memory for the free list.
        for (CNode* node = m_first; node;)
        {
            CNode* next = node->m_next;
            DeleteNode(node);
            node = next;
        }
        m_root = m_first = m_last = nullptr;
        m_count = 0;
        FreeBlocks();
    }

    // Blocks the node pool holds now (0 once the map is empty).
    int GetBlockCount() const
    {
        int blocks = 0;
        for (SBlock* block = m_blocks; block; block = block->next)
            ++blocks;
        return blocks;
    }
    int GetNodesPerBlock() const { return m_nodesPerBlock; }

    // Checks the tree and the chain: strict key order, parent links, a black root, no red
    // node with a red child, equal black height on every path, the chain equal to the
    // in-order walk, and the count. For tests.
    bool Validate() const
    {
        if (m_root && (m_root->m_parent || m_root->m_red))
            return false;
        // BlackHeight moves expected along the chain as it visits the tree in order; a full match
        // leaves it null, with seen equal to the count.
        const CNode* expected = m_first;
        int seen = 0;
        if (BlackHeight(m_root, expected, seen) < 0)
            return false;
        if (expected != nullptr || seen != m_count)
            return false;
        if (m_first && m_first->m_prev)
            return false;
        if (m_last && m_last->m_next)
            return false;
        for (const CNode* node = m_first; node; node = node->m_next)
        {
            if (node->m_next ? node->m_next->m_prev != node : node != m_last)
                return false;
            if (node->m_next && !Less(node->m_key, node->m_next->m_key))
                return false;
        }
        return true;
    }

private:
    struct SFreeSlot
    {
        SFreeSlot* next;
    };
    struct SBlock
    {
        SBlock* next;
    };
    // A slot holds either a live node or a free-list link, so it takes the larger size and the
    // stricter alignment of the two. Sizes are rounded up to the alignment: 20 bytes at alignment
    // 8 become (20 + 7) / 8 * 8 = 24. The header is rounded likewise so that the first slot after
    // it is aligned.
    static constexpr size_t SlotSize = sizeof(CNode) > sizeof(SFreeSlot) ? sizeof(CNode) : sizeof(SFreeSlot);
    static constexpr size_t SlotAlign = alignof(CNode) > alignof(SFreeSlot) ? alignof(CNode) : alignof(SFreeSlot);
    static constexpr size_t SlotStride = (SlotSize + SlotAlign - 1) / SlotAlign * SlotAlign;
    static constexpr size_t HeaderSize = (sizeof(SBlock) + SlotAlign - 1) / SlotAlign * SlotAlign;

    // Negative keys sort after the positive ones: an int of -1 becomes 4294967295 with a 32-bit
    // int. Walking the map therefore gives 0, 1, 2 and so on before -1.
    static uintptr_t Unsigned(const Key& key)
    {
        if constexpr (std::is_pointer<Key>::value)
            return reinterpret_cast<uintptr_t>(key);
        else if constexpr (std::is_enum<Key>::value)
            return static_cast<std::make_unsigned_t<std::underlying_type_t<Key>>>(key);
        else
            return static_cast<std::make_unsigned_t<Key>>(key);
    }
    static bool Less(const Key& a, const Key& b) { return Unsigned(a) < Unsigned(b); }

    // Pointers are the same when they point to the same object; other values only when both
    // references name the same storage, not when they merely compare equal.
    static bool SameObject(const Value& a, const Value& b)
    {
        if constexpr (std::is_pointer<Value>::value)
            return a == b;
        else
            return &a == &b;
    }

    CNode* Find(const Key& key) const
    {
        CNode* node = m_root;
        while (node)
        {
            if (Less(key, node->m_key))
                node = node->m_left;
            else if (Less(node->m_key, key))
                node = node->m_right;
            else
                return node;
        }
        return nullptr;
    }

    // --- Node pool ----------------------------------------------------------------------

    CNode* NewNode(const Key& key, const Value& value)
    {
        // Allocates only when no slot is free. Slots of removed nodes are used again first,
        // whichever block they lie in.
        if (!m_free)
        {
            void* memory = ::operator new(HeaderSize + SlotStride * size_t(m_nodesPerBlock), std::nothrow);
            if (!memory)
                return nullptr;
            auto* block = static_cast<SBlock*>(memory);
            block->next = m_blocks;
            m_blocks = block;
            char* slots = static_cast<char*>(memory) + HeaderSize;
            // Threaded from the last slot to the first, so that the list hands them out in
            // ascending order: with 7 slots, slot 6 goes in first and slot 0 ends at the head.
            for (int i = m_nodesPerBlock - 1; i >= 0; --i)
            {
                auto* slot = reinterpret_cast<SFreeSlot*>(slots + SlotStride * size_t(i));
                slot->next = m_free;
                m_free = slot;
            }
        }
        SFreeSlot* slot = m_free;
        m_free = slot->next;
        return new (slot) CNode(key, value);
    }

    // Hands key and value to their policies and returns the slot to the pool.
    void DeleteNode(CNode* node)
    {
        // The policies need the key and value intact, so they run before the destructor and before
        // the link overwrites the slot. The caller must already have unlinked the node, or be
        // discarding the whole map.
        KeyPolicy::Destroy(node->m_key);
        ValuePolicy::Destroy(node->m_value);
        node->~CNode();
        auto* slot = reinterpret_cast<SFreeSlot*>(node);
        slot->next = m_free;
        m_free = slot;
    }

    // Call only when no node is alive, since the nodes lie inside the blocks. The free list points
    // into them too and is reset with them.
    void FreeBlocks()
    {
        while (m_blocks)
        {
            SBlock* next = m_blocks->next;
            ::operator delete(m_blocks);
            m_blocks = next;
        }
        m_free = nullptr;
    }

    // --- Key-order chain ----------------------------------------------------------------

    void LinkBefore(CNode* node, CNode* successor)
    {
        // The node's own links are set first, because successor->m_prev is still needed to reach
        // the old predecessor. Without a predecessor the node becomes the first.
        node->m_next = successor;
        node->m_prev = successor->m_prev;
        if (successor->m_prev)
            successor->m_prev->m_next = node;
        else
            m_first = node;
        successor->m_prev = node;
    }

    void LinkAfter(CNode* node, CNode* predecessor)
    {
        node->m_prev = predecessor;
        node->m_next = predecessor->m_next;
        if (predecessor->m_next)
            predecessor->m_next->m_prev = node;
        else
            m_last = node;
        predecessor->m_next = node;
    }

    // Leaves the node's own links unchanged; only its neighbours, or the chain's ends, are made to
    // skip it.
    void Unlink(CNode* node)
    {
        if (node->m_prev)
            node->m_prev->m_next = node->m_next;
        else
            m_first = node->m_next;
        if (node->m_next)
            node->m_next->m_prev = node->m_prev;
        else
            m_last = node->m_prev;
    }

    // --- Red-black tree -----------------------------------------------------------------

    static bool IsRed(const CNode* node) { return node && node->m_red; }

    // Changes only the link between old's parent and the replacement; the children of both are
    // left to the caller. A null replacement has nowhere to record its parent, which is why Erase
    // tracks that separately.
    void Replace(CNode* old, CNode* replacement)
    {
        if (!old->m_parent)
            m_root = replacement;
        else if (old == old->m_parent->m_left)
            old->m_parent->m_left = replacement;
        else
            old->m_parent->m_right = replacement;
        if (replacement)
            replacement->m_parent = old->m_parent;
    }

    // Needs a right child, which takes x's place while x becomes its left child. The subtree
    // between them in key order moves from y to x, so the order is kept. Colours are left to the
    // caller.
    void RotateLeft(CNode* x)
    {
        CNode* y = x->m_right;
        x->m_right = y->m_left;
        if (y->m_left)
            y->m_left->m_parent = x;
        // Must come before x's parent is changed, since Replace finds the place to fill through
        // it.
        Replace(x, y);
        y->m_left = x;
        x->m_parent = y;
    }

    void RotateRight(CNode* x)
    {
        CNode* y = x->m_left;
        x->m_left = y->m_right;
        if (y->m_right)
            y->m_right->m_parent = x;
        Replace(x, y);
        y->m_right = x;
        x->m_parent = y;
    }

    // On each pass z is red, and the only rule that can be broken is that its parent is red too.
    void InsertFixup(CNode* z)
    {
        while (IsRed(z->m_parent))
        {
            CNode* parent = z->m_parent;
            CNode* grand = parent->m_parent; // exists: a red node is never the root
            if (parent == grand->m_left)
            {
                CNode* uncle = grand->m_right;
                // With a red uncle, recolouring is enough: the black moves from grand down to both
                // its children, so black heights stay equal. Grand may now clash with its own
                // parent, so the check goes on from there.
                if (IsRed(uncle))
                {
                    parent->m_red = uncle->m_red = false;
                    grand->m_red = true;
                    z = grand;
                    continue;
                }
                // An inner grandchild is first rotated to the outside. With grand 10, parent 5 and
                // z 7, RotateLeft(5) puts 7 above 5; the steps below then make 7 the black top
                // with red children 5 and 10.
                if (z == parent->m_right)
                {
                    z = parent;
                    RotateLeft(z);
                    parent = z->m_parent;
                }
                parent->m_red = false;
                grand->m_red = true;
                RotateRight(grand);
            }
            else
            {
                // The mirror image of the branch above, with left and right exchanged.
                CNode* uncle = grand->m_left;
                if (IsRed(uncle))
                {
                    parent->m_red = uncle->m_red = false;
                    grand->m_red = true;
                    z = grand;
                    continue;
                }
                if (z == parent->m_left)
                {
                    z = parent;
                    RotateRight(z);
                    parent = z->m_parent;
                }
                parent->m_red = false;
                grand->m_red = true;
                RotateLeft(grand);
            }
        }
        // The recolouring may have reached the root. Painting it black adds one to every path
        // alike, so the heights stay equal.
        m_root->m_red = false;
    }

    // Relinks nodes instead of copying an entry into z, so pointers to the other entries stay
    // valid. x is the child that moves up into the gap; it may be null, hence xParent beside it.
    void Erase(CNode* z)
    {
        CNode* x;
        CNode* xParent;
        // The colour that leaves the tree: z's own if z has at most one child, otherwise that of
        // its successor, which takes over z's colour.
        bool removedRed = z->m_red;
        if (!z->m_left)
        {
            x = z->m_right;
            xParent = z->m_parent;
            Replace(z, z->m_right);
        }
        else if (!z->m_right)
        {
            x = z->m_left;
            xParent = z->m_parent;
            Replace(z, z->m_left);
        }
        else
        {
            // Read from the chain, so z must still be linked there. As a minimum it has no left
            // child, and its right child can simply move up.
            CNode* y = z->m_next; // the minimum of the right subtree
            removedRed = y->m_red;
            x = y->m_right;
            // When y is z's own right child it keeps its right subtree, and x stays below it.
            // Otherwise y is first taken out of its place and given z's right subtree.
            if (y->m_parent == z)
            {
                xParent = y;
            }
            else
            {
                xParent = y->m_parent;
                Replace(y, y->m_right);
                y->m_right = z->m_right;
                y->m_right->m_parent = y;
            }
            Replace(z, y);
            y->m_left = z->m_left;
            y->m_left->m_parent = y;
            y->m_red = z->m_red;
        }
        // Removing a red node changes no black height. Removing a black one leaves the paths
        // through x one black short.
        if (!removedRed)
            EraseFixup(x, xParent);

        // z is already out of the tree here. The chain must be mended before DeleteNode overwrites
        // the links.
        Unlink(z);
        DeleteNode(z);
        if (--m_count == 0)
        {
            m_root = m_first = m_last = nullptr;
            FreeBlocks();
        }
    }

    // Paths through x are one black short. The loop either mends this by rotation or passes it up;
    // it stops at a red x, which is painted black to make up the difference, or at the root, where
    // all paths are equally short.
    void EraseFixup(CNode* x, CNode* parent)
    {
        while (x != m_root && !IsRed(x))
        {
            if (x == parent->m_left)
            {
                // Never null: x's side lacks a black, so the sibling's side must hold at least one
                // node. For the same reason a null x cannot be mistaken for the wrong side.
                CNode* w = parent->m_right;
                // A red sibling is rotated above parent, which leaves x with a black sibling and
                // the shortage unchanged, ready for the cases below.
                if (IsRed(w))
                {
                    w->m_red = false;
                    parent->m_red = true;
                    RotateLeft(parent);
                    w = parent->m_right;
                }
                if (!IsRed(w->m_left) && !IsRed(w->m_right))
                {
                    // Making the sibling red takes one black from its side too. Both sides now
                    // match, and the shortage moves up to parent.
                    w->m_red = true;
                    x = parent;
                    parent = x->m_parent;
                }
                else
                {
                    // Only the sibling's near child is red. This rotation brings a red node to the
                    // far side, where the final step needs it.
                    if (!IsRed(w->m_right))
                    {
                        w->m_left->m_red = false;
                        w->m_red = true;
                        RotateRight(w);
                        w = parent->m_right;
                    }
                    // The sibling takes parent's place and colour, while parent and the far child
                    // turn black. x's side gains the missing black and the other side keeps its
                    // count, so the work is done; setting x to the root just leaves the final
                    // repaint harmless.
                    w->m_red = parent->m_red;
                    parent->m_red = false;
                    w->m_right->m_red = false;
                    RotateLeft(parent);
                    x = m_root;
                    break;
                }
            }
            else
            {
                // The mirror image, with x on the right and its sibling on the left.
                CNode* w = parent->m_left;
                if (IsRed(w))
                {
                    w->m_red = false;
                    parent->m_red = true;
                    RotateRight(parent);
                    w = parent->m_left;
                }
                if (!IsRed(w->m_right) && !IsRed(w->m_left))
                {
                    w->m_red = true;
                    x = parent;
                    parent = x->m_parent;
                }
                else
                {
                    if (!IsRed(w->m_left))
                    {
                        w->m_right->m_red = false;
                        w->m_red = true;
                        RotateLeft(w);
                        w = parent->m_left;
                    }
                    w->m_red = parent->m_red;
                    parent->m_red = false;
                    w->m_left->m_red = false;
                    RotateRight(parent);
                    x = m_root;
                    break;
                }
            }
        }
        // x is null here only when the last entry was removed and the tree is empty.
        if (x)
            x->m_red = false;
    }

    // Black height of the subtree, or -1 when an invariant fails; also checks that the
    // in-order walk meets the chain node by node.
    int BlackHeight(const CNode* node, const CNode*& expected, int& seen) const
    {
        // An empty subtree counts as 1, so a lone black root gives 2 and -1 remains free to signal
        // a failure.
        if (!node)
            return 1;
        if (node->m_left && (node->m_left->m_parent != node || !Less(node->m_left->m_key, node->m_key)))
            return -1;
        if (node->m_right && (node->m_right->m_parent != node || !Less(node->m_key, node->m_right->m_key)))
            return -1;
        if (node->m_red && (IsRed(node->m_left) || IsRed(node->m_right)))
            return -1;
        // Left subtree, node, right subtree: expected and seen are references, so the recursion
        // carries one position through the whole walk.
        int left = BlackHeight(node->m_left, expected, seen);
        if (left < 0 || node != expected)
            return -1;
        expected = expected->m_next;
        ++seen;
        int right = BlackHeight(node->m_right, expected, seen);
        if (right < 0 || right != left)
            return -1;
        return left + (node->m_red ? 0 : 1);
    }

    CNode* m_root = nullptr;
    CNode* m_first = nullptr;
    CNode* m_last = nullptr;
    int m_count = 0;
    int m_nodesPerBlock;
    SBlock* m_blocks = nullptr;
    // Free slots of all blocks in one list, most recently freed first.
    SFreeSlot* m_free = nullptr;
};

} // namespace Simple
