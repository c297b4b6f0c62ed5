#pragma once
// The reflection surface shared by every generated model type: field descriptors, name-sorted
// tables and their lookup, kept extra fields, and the bases of enumerations and sums.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/XValue.h"

namespace lorimo::tinyldom2 {

// One field of a type. `index` is the field's position in its type's `fields()` table.
struct FieldDescriptor {
    const char* name;
    bool required;
    bool extension;
    int32_t index;
};

// One named value of an enumeration, or one constructor of a sum (`value` is then its kind).
struct EnumEntry {
    const char* name;
    int32_t value;
    bool extension;
};

// Names compare as strcmp does: byte by byte as unsigned values, a prefix first.
template <class Entry>
std::vector<Entry> sortedByName(const std::vector<Entry>& table)
{
    std::vector<Entry> sorted = table;
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry& a, const Entry& b) { return std::strcmp(a.name, b.name) < 0; });
    return sorted;
}

// Binary search in a name-sorted table; null when no entry has exactly this name.
template <class Entry>
const Entry* findEntryByName(const std::vector<Entry>& sortedTable, const char* name)
{
    auto it = std::lower_bound(sortedTable.begin(), sortedTable.end(), name,
                               [](const Entry& e, const char* n) { return std::strcmp(e.name, n) < 0; });
    if (it == sortedTable.end() || std::strcmp(it->name, name) != 0)
        return nullptr;
    return &*it;
}

// Entries by exact name: an open-addressing hash table over a table of entries with unique
// names. A lookup measures the name, hashes its length and its first and last bytes, and
// compares it, almost always, with one entry only. The table must outlive the index; build it
// once per table.
template <class Entry>
class NameIndex {
public:
    explicit NameIndex(const std::vector<Entry>& table)
    {
        size_t size = 4;
        while (size < table.size() * 2)
            size *= 2;
        slots_.assign(size, Slot{0, 0, nullptr});
        mask_ = static_cast<uint32_t>(size - 1);
        for (const Entry& entry : table) {
            size_t length = std::strlen(entry.name);
            uint32_t h = hash(entry.name, length);
            uint32_t at = h & mask_;
            while (slots_[at].entry && !matches(slots_[at], h, entry.name, length))
                at = (at + 1) & mask_;
            if (!slots_[at].entry)
                slots_[at] = Slot{h, static_cast<uint32_t>(length), &entry};  // a repeated name keeps its first entry
        }
    }

    // Null when no entry has exactly this name.
    const Entry* find(const char* name) const { return find(std::string_view(name)); }

    const Entry* find(std::string_view name) const
    {
        size_t length = name.size();
        uint32_t h = hash(name.data(), length);
        for (uint32_t at = h & mask_;; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (!slot.entry)
                return nullptr;
            if (matches(slot, h, name.data(), length))
                return slot.entry;
        }
    }

private:
    struct Slot {
        uint32_t hash;
        uint32_t length;
        const Entry* entry;
    };

    static uint32_t load32(const char* p)
    {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    static uint64_t load64(const char* p)
    {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    // Equal bytes over [0, length) of both, read in overlapping words that stay inside them.
    static bool sameBytes(const char* a, const char* b, size_t length)
    {
        if (length >= 8) {
            for (size_t i = 0; i + 8 < length; i += 8)
                if (load64(a + i) != load64(b + i))
                    return false;
            return load64(a + length - 8) == load64(b + length - 8);
        }
        if (length >= 4)
            return load32(a) == load32(b) && load32(a + length - 4) == load32(b + length - 4);
        for (size_t i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    static bool matches(const Slot& slot, uint32_t h, const char* name, size_t length)
    {
        return slot.hash == h && slot.length == length && sameBytes(slot.entry->name, name, length);
    }

    // The length and the first and last four bytes (or the bytes of a shorter name), mixed.
    static uint32_t hash(const char* name, size_t length)
    {
        uint32_t h = static_cast<uint32_t>(length) * 0x9E3779B1u;
        if (length >= 4) {
            uint32_t tail = load32(name + length - 4);
            h ^= load32(name) * 0x85EBCA6Bu;
            h ^= (tail ^ (tail >> 16)) * 0xC2B2AE35u;
        } else if (length > 0) {
            h ^= (static_cast<uint32_t>(static_cast<unsigned char>(name[0])) |
                  static_cast<uint32_t>(static_cast<unsigned char>(name[length / 2])) << 8 |
                  static_cast<uint32_t>(static_cast<unsigned char>(name[length - 1])) << 16) * 0x85EBCA6Bu;
        }
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 13;
        return h;
    }

    std::vector<Slot> slots_;
    uint32_t mask_ = 0;
};

// Pushes one descriptor; its index is its position in the list.
inline void appendField(std::vector<FieldDescriptor>& list, const char* name, bool required, bool extension)
{
    list.push_back({name, required, extension, static_cast<int32_t>(list.size())});
}

// Builds a type's field table from its appendFields operation.
inline std::vector<FieldDescriptor> makeFieldList(void (*appendFields)(std::vector<FieldDescriptor>&, bool))
{
    std::vector<FieldDescriptor> list;
    appendFields(list, false);
    return list;
}

// A field that the schema does not know, as the document gave it.
using ExtraField = XField;

// The first base of every record, constructor class and sum: the extra fields it keeps.
class FieldContainer {
public:
    FieldContainer() = default;
    FieldContainer(FieldContainer&&) noexcept = default;
    FieldContainer& operator=(FieldContainer&& other) noexcept
    {
        setExtraFields(std::move(other.extraFields_));
        return *this;
    }
    ~FieldContainer() { release(); }

    const std::vector<ExtraField>& extraFields() const { return extraFields_; }

    // Releases the entries held (last first) and takes over `fields`, leaving it empty.
    void setExtraFields(std::vector<ExtraField>&& fields)
    {
        release();
        extraFields_ = std::move(fields);
        fields.clear();
    }

private:
    void release()
    {
        while (!extraFields_.empty())
            extraFields_.pop_back();
        extraFields_.shrink_to_fit();
    }

    std::vector<ExtraField> extraFields_;
};

// The data part of every sum base.
class BasicSum : public FieldContainer {};

// What an unknown constructor keeps besides its extra fields: the name the document used.
class BasicUnknownConstructor {
public:
    explicit BasicUnknownConstructor(std::string constructorName) : constructorName_(std::move(constructorName)) {}
    const std::string& constructorName() const { return constructorName_; }

private:
    std::string constructorName_;
};

// The value of an enumeration E: an entry of E's table, or an unknown text kept as read
// (index == entry count). E provides `entries()` and `sortedEntries()`.
template <class E>
class EnumValue {
public:
    std::string rawText;
    int32_t index = 0;

    void fromString(const char* text)
    {
        static const NameIndex<EnumEntry> names(E::entries());
        if (const EnumEntry* entry = names.find(text)) {
            index = entry->value;
            rawText.clear();
        } else {
            index = static_cast<int32_t>(E::entries().size());
            rawText = text;
        }
    }

    // Looks up the characters before the first NUL.
    void fromStdString(const std::string& text) { fromString(text.c_str()); }

    const char* toString() const
    {
        const std::vector<EnumEntry>& table = E::entries();
        if (index == static_cast<int32_t>(table.size()))
            return rawText.c_str();
        return table[index].name;
    }

    // 0 core, 1 extension, 2 unknown.
    uint8_t extensionLevel() const
    {
        const std::vector<EnumEntry>& table = E::entries();
        if (index == static_cast<int32_t>(table.size()))
            return 2;
        return table[index].extension ? 1 : 0;
    }
};

}  // namespace lorimo::tinyldom2
