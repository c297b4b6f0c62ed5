#pragma once
// The style index of one document: the built-in declarations, then the document's own, filed
// by selector, with one cached entry per style key; and the cascade that resolves one style
// property for an entry.
//
// Lifetimes. An index refers to the blocks of the declarations it registered and never copies
// them: the built-in blocks live for the process, a document's blocks belong to its
// StyleDeclaration records. Destroying a DocumentStyle, or changing its styleDeclarations array
// (adding, removing or moving declarations, which moves their blocks), invalidates every index
// built from it; build a new index afterwards.
//
// Changing values. Caches are reset only when declarations are registered. A value changed,
// given or taken away inside a registered block afterwards is not noticed: each entry keeps the
// block it resolved to. After changing values, call resetCaches() before resolving again (it
// empties every entry's cache, also those read through StyleRef::deferredBlock). Without it, a
// typed accessor whose cached block lost its value looks that one property up again for that
// entry alone, so it never reads an absent value; nothing else is looked up again.
//
// What the resolution calls return:
// - resolveStyle<Property> returns a reference into the block that supplies the value. It stays
//   valid across cache resets and as long as that block lives and keeps a value for the property.
// - StyleRef::deferredBlock returns the entry's cache itself. Caches are reset in place, so the
//   reference stays valid as long as the index; a reset (after new declarations are registered,
//   or resetCaches) empties its slots.
// - A StyleRef is valid as long as its index and must not outlive a move of the index.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/document/Model.h"
#include "engine/document/StyleProperties.h"

namespace lorimo::tinyldom2 {

class StyleDeclarationList;
class StyleIndex;

// The resolution cache of one style key: per property, the block that supplies it, or null.
class DeferredStyleBlock {
public:
    const StyleBlock* slot(int property) const { return slots_[property]; }
    void setSlot(int property, const StyleBlock* block) { slots_[property] = block; }
    bool isFilled(int property) const { return slots_[property] != nullptr; }
    void clear() { slots_.fill(nullptr); }

private:
    std::array<const StyleBlock*, kStylePropertyCount> slots_{};
};

// One distinct style key of an index. An id entry has only an id key and, as parent, the shared
// entry of its type name and classes.
struct StyleEntry {
    DeferredStyleBlock deferred;
    StyleEntry* parent = nullptr;
    int32_t idKey = -1;
    int32_t typeKey = -1;
    std::vector<int32_t> classKeys;  // in the order of the object that created the entry
};

// What `style` returns for a styled object.
struct StyleRef {
    StyleIndex* index = nullptr;
    StyleEntry* entry = nullptr;

    const DeferredStyleBlock& deferredBlock() const { return entry->deferred; }
};

// A property predicate: takeStyle<Property>.
using StylePredicate = std::function<bool(const StyleBlock*, const DeferredStyleBlock*, DeferredStyleBlock*)>;

class StyleIndex {
public:
    // With the built-in declarations only.
    StyleIndex();
    // The built-in declarations, then the document's, in document order.
    explicit StyleIndex(const DocumentStyle& documentStyle);

    StyleIndex(StyleIndex&&) noexcept = default;
    StyleIndex& operator=(StyleIndex&&) noexcept = default;
    StyleIndex(const StyleIndex&) = delete;
    StyleIndex& operator=(const StyleIndex&) = delete;

    void addDeclarations(const StyleDeclarationList& list);
    void addDeclaration(const SimpleSelector& selector, const StyleBlock& block);

    // The number of a name (ids, type names, classes and key texts share one numbering).
    int32_t intern(std::string_view text);

    // The id entry for an object's id, type name and style classes, made on first use.
    StyleEntry& lookup(std::string_view id, std::string_view typeName, const std::vector<Token>& classes);

    // Empties every entry's cache in place.
    void resetCaches();

    // Resolves one property for an entry through the cascade; see StyleIndex.cpp.
    void resolve(StyleEntry& entry, const StylePredicate& predicate);

    int32_t registrationCount() const { return registrationCount_; }
    int32_t resetCount() const { return resetCount_; }
    const std::unordered_map<std::string, int32_t>& names() const { return names_; }

private:
    using Bucket = std::vector<std::pair<int32_t, const StyleBlock*>>;
    struct PairHash {
        size_t operator()(const std::pair<int32_t, int32_t>& key) const;
    };

    bool resolveFrom(StyleEntry& entry, const StylePredicate& predicate);
    // The most recent declaration of a bucket whose block has the property, as (number, block).
    static std::pair<int32_t, const StyleBlock*> latestWith(const Bucket* bucket, const StylePredicate& predicate);
    const Bucket* typeClassBucket(int32_t type, int32_t cls) const;
    const StyleBlock* latestOverClasses(const StyleEntry& entry, int32_t type, const StylePredicate& predicate) const;

    int32_t resetCount_ = 0;
    int32_t registrationCount_ = 0;
    int32_t nameCounter_ = 1;
    std::unordered_map<std::string, int32_t> names_;
    Bucket universal_;
    std::unordered_map<int32_t, Bucket> idBuckets_;
    std::unordered_map<std::pair<int32_t, int32_t>, Bucket, PairHash> typeClassBuckets_;
    std::unordered_map<int32_t, StyleEntry> idEntries_;
    std::unordered_map<int32_t, StyleEntry> typeClassEntries_;
};

// The names an entry stands for, for the document writer.
struct StyleKeyNames {
    std::string id;
    std::string typeName;
    std::vector<std::string> classNames;
};

// Name numbers of an index back to names.
class StyleNameTable {
public:
    explicit StyleNameTable(const StyleIndex& index);
    // The id of the reference's entry and the type name and classes of its shared entry.
    StyleKeyNames describe(StyleRef ref) const;

private:
    std::unordered_map<int32_t, std::string> names_;
};

// Runs the cascade for one property of the reference's entry.
void resolveStyleProperty(StyleRef ref, const StylePredicate& predicate);

// Empties one slot of the reference's entry and of its shared parent entry.
void forgetStyleSlot(StyleRef ref, int slot);

// The body of every takeStyle<Property>: `blockHasValue` says whether `block` has the property.
bool takeStyleSlot(const StyleBlock* block, bool blockHasValue, const DeferredStyleBlock* source,
                   DeferredStyleBlock* target, int slot);

// The body of every resolveStyle<Property>.
template <class T>
const T& resolveStyleValue(StyleRef ref, bool (*take)(const StyleBlock*, const DeferredStyleBlock*, DeferredStyleBlock*),
                           int slot, const Maybe<T>& (StyleBlock::*value)() const)
{
    resolveStyleProperty(ref, take);
    const StyleBlock* block = ref.deferredBlock().slot(slot);
    if (!(block->*value)()) {
        // The caller took the value away without resetting the caches: look this property up
        // again for this entry only.
        forgetStyleSlot(ref, slot);
        resolveStyleProperty(ref, take);
        block = ref.deferredBlock().slot(slot);
    }
    return *(block->*value)();
}

}  // namespace lorimo::tinyldom2
