#include "engine/document/StyleIndex.h"

#include <algorithm>

#include "engine/document/BuiltinStyles.h"

namespace lorimo::tinyldom2 {

namespace {

// Key texts are built from length-prefixed parts ("5:zText4:body"), so that no id, type name or
// class, whatever characters it holds, can make two different keys meet.
void appendKeyPart(std::string& key, std::string_view part)
{
    key += std::to_string(part.size());
    key += ':';
    key += part;
}

}  // namespace

size_t StyleIndex::PairHash::operator()(const std::pair<int32_t, int32_t>& key) const
{
    uint64_t a = static_cast<uint64_t>(static_cast<int64_t>(key.first));
    uint64_t b = static_cast<uint64_t>(static_cast<int64_t>(key.second));
    return static_cast<size_t>(a ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2)));
}

StyleIndex::StyleIndex()
{
    addDeclarations(builtinStyleDeclarations());
}

StyleIndex::StyleIndex(const DocumentStyle& documentStyle) : StyleIndex()
{
    for (const StyleDeclaration& declaration : documentStyle.styleDeclarations())
        addDeclaration(declaration.styleSelector(), declaration.styleBlock());
}

void StyleIndex::addDeclarations(const StyleDeclarationList& list)
{
    for (const StyleDeclarationList::Declaration& declaration : list.declarations())
        addDeclaration(declaration.selector, *declaration.block);
}

void StyleIndex::addDeclaration(const SimpleSelector& selector, const StyleBlock& block)
{
    int32_t number = registrationCount_++;
    Bucket* bucket = nullptr;
    switch (selector.kind) {
    case SimpleSelector::Universal:
        bucket = &universal_;
        break;
    case SimpleSelector::Id:
        bucket = &idBuckets_[intern(selector.id)];
        break;
    case SimpleSelector::Class:
        bucket = &typeClassBuckets_[{-1, intern(selector.className)}];
        break;
    case SimpleSelector::Type:
        bucket = &typeClassBuckets_[{intern(selector.typeName), -1}];
        break;
    case SimpleSelector::TypeAndClass: {
        int32_t type = intern(selector.typeName);
        bucket = &typeClassBuckets_[{type, intern(selector.className)}];
        break;
    }
    }
    if (bucket)
        bucket->emplace_back(number, &block);
}

int32_t StyleIndex::intern(std::string_view text)
{
    int32_t& number = names_[std::string(text)];
    if (number == 0)
        number = nameCounter_++;
    return number;
}

StyleEntry& StyleIndex::lookup(std::string_view id, std::string_view typeName, const std::vector<Token>& classes)
{
    std::vector<std::string_view> sorted(classes.begin(), classes.end());
    std::sort(sorted.begin(), sorted.end());

    std::string sharedKey;
    appendKeyPart(sharedKey, typeName);
    for (std::string_view cls : sorted)
        appendKeyPart(sharedKey, cls);

    int32_t type = intern(typeName);
    auto [shared, sharedIsNew] = typeClassEntries_.try_emplace(intern(sharedKey));
    if (sharedIsNew) {
        shared->second.typeKey = type;
        for (const Token& cls : classes)
            shared->second.classKeys.push_back(intern(cls));
    }

    std::string idKey;
    appendKeyPart(idKey, id);
    idKey += sharedKey;
    int32_t idNumber = intern(id);
    auto [entry, entryIsNew] = idEntries_.try_emplace(intern(idKey));
    if (entryIsNew) {
        entry->second.parent = &shared->second;
        entry->second.idKey = idNumber;
    }
    return entry->second;
}

void StyleIndex::resetCaches()
{
    for (auto& [key, entry] : idEntries_)
        entry.deferred.clear();
    for (auto& [key, entry] : typeClassEntries_)
        entry.deferred.clear();
}

void StyleIndex::resolve(StyleEntry& entry, const StylePredicate& predicate)
{
    // Declarations registered since the last reset may change any result: start again.
    if (registrationCount_ > resetCount_) {
        resetCaches();
        resetCount_ = registrationCount_;
    }
    resolveFrom(entry, predicate);
}

std::pair<int32_t, const StyleBlock*> StyleIndex::latestWith(const Bucket* bucket, const StylePredicate& predicate)
{
    if (bucket) {
        for (auto it = bucket->rbegin(); it != bucket->rend(); ++it)
            if (predicate(it->second, nullptr, nullptr))
                return *it;
    }
    return {-1, nullptr};
}

const StyleIndex::Bucket* StyleIndex::typeClassBucket(int32_t type, int32_t cls) const
{
    auto it = typeClassBuckets_.find({type, cls});
    return it == typeClassBuckets_.end() ? nullptr : &it->second;
}

// Of the buckets (type, c) for the entry's classes c, the block of the most recently registered
// declaration that has the property.
const StyleBlock* StyleIndex::latestOverClasses(const StyleEntry& entry, int32_t type,
                                                const StylePredicate& predicate) const
{
    std::pair<int32_t, const StyleBlock*> best{-1, nullptr};
    for (int32_t cls : entry.classKeys) {
        auto found = latestWith(typeClassBucket(type, cls), predicate);
        if (found.second && found.first > best.first)
            best = found;
    }
    return best.second;
}

// The cascade, most specific first: the cache, id declarations, type-and-class, class and type
// declarations, the parent entry, universal declarations. Within a level the declaration
// registered last wins. Returns whether the entry's slot is filled.
bool StyleIndex::resolveFrom(StyleEntry& entry, const StylePredicate& predicate)
{
    DeferredStyleBlock* cache = &entry.deferred;
    if (predicate(nullptr, nullptr, cache))
        return true;

    if (entry.idKey != -1) {
        auto it = idBuckets_.find(entry.idKey);
        const Bucket* bucket = it == idBuckets_.end() ? nullptr : &it->second;
        if (predicate(latestWith(bucket, predicate).second, nullptr, cache))
            return true;
    }
    if (entry.typeKey != -1 && !entry.classKeys.empty()) {
        if (predicate(latestOverClasses(entry, entry.typeKey, predicate), nullptr, cache))
            return true;
    }
    if (!entry.classKeys.empty()) {
        if (predicate(latestOverClasses(entry, -1, predicate), nullptr, cache))
            return true;
    }
    if (entry.typeKey != -1) {
        if (predicate(latestWith(typeClassBucket(entry.typeKey, -1), predicate).second, nullptr, cache))
            return true;
    }
    if (entry.parent) {
        resolveFrom(*entry.parent, predicate);
        if (predicate(nullptr, &entry.parent->deferred, cache))
            return true;
    }
    return predicate(latestWith(&universal_, predicate).second, nullptr, cache);
}

StyleNameTable::StyleNameTable(const StyleIndex& index)
{
    for (const auto& [name, number] : index.names())
        names_[number] = name;
}

StyleKeyNames StyleNameTable::describe(StyleRef ref) const
{
    StyleKeyNames out;
    auto name = [this](int32_t number, std::string& into) {
        auto it = names_.find(number);
        if (it == names_.end())
            return false;
        into = it->second;
        return true;
    };
    const StyleEntry& entry = *ref.entry;
    const StyleEntry& shared = entry.parent ? *entry.parent : entry;
    name(entry.idKey, out.id);
    name(shared.typeKey, out.typeName);
    for (int32_t cls : shared.classKeys) {
        std::string text;
        if (name(cls, text))
            out.classNames.push_back(std::move(text));
    }
    return out;
}

void resolveStyleProperty(StyleRef ref, const StylePredicate& predicate)
{
    StylePredicate copy = predicate;
    ref.index->resolve(*ref.entry, copy);
}

void forgetStyleSlot(StyleRef ref, int slot)
{
    ref.entry->deferred.setSlot(slot, nullptr);
    if (ref.entry->parent)
        ref.entry->parent->deferred.setSlot(slot, nullptr);
}

bool takeStyleSlot(const StyleBlock* block, bool blockHasValue, const DeferredStyleBlock* source,
                   DeferredStyleBlock* target, int slot)
{
    if (block) {
        if (blockHasValue && target)
            target->setSlot(slot, block);
        return blockHasValue;
    }
    if (source) {
        const StyleBlock* named = source->slot(slot);
        if (named && target)
            target->setSlot(slot, named);
        return named != nullptr;
    }
    return target && target->isFilled(slot);
}

}  // namespace lorimo::tinyldom2
