#pragma once
// The state of the presentation XML writer: the output and how deep in it the next element goes,
// whether the value being written is in the typed or the generic form, which pass of a typed
// record body is running, and the first reason why the document being written could not be read
// back.

#include <cstdint>
#include <string>

#include "engine/document/Reflection.h"
#include "engine/document/writer/XmlOut.h"

namespace lorimo::tinyldom2::xml {

// The first failure of one write. A document whose write failed must not be stored: it would
// not read back.
class WriteStatus {
public:
    void fail(std::string message)
    {
        if (!failed_) {
            failed_ = true;
            message_ = std::move(message);
        }
    }
    bool failed() const { return failed_; }
    const std::string& message() const { return message_; }
    // Forgets a failure whose value was left out.
    void clear()
    {
        failed_ = false;
        message_.clear();
    }

private:
    bool failed_ = false;
    std::string message_;
};

struct Serializer {
    // The output; the next element goes inside the innermost open element (at the top level
    // when none is open).
    XmlOut* out = nullptr;
    // Bit n is set once a field or value of extension level n was entered on the way down; any
    // bit set means the generic form.
    uint32_t genericMask = 0;
    // Fields that openField skipped in the current pass of the current record body.
    int32_t skippedFields = 0;
    // 0: one pass over every field; 1: typed first pass, core fields; 2: second pass, inside
    // "xFields", fields of a higher level.
    int32_t pass = 0;
    // The field whose value is being written, for messages.
    const char* fieldName = nullptr;
    // Set for the document's root element: it gets the schema attributes when it opens.
    bool schemaAttributes = false;
    WriteStatus status;

    // Closes the elements opened since it was made and restores genericMask and the field name
    // when it goes out of scope.
    class NodeScope {
    public:
        explicit NodeScope(Serializer& s) : s_(s), depth_(s.out->depth()), mask_(s.genericMask), field_(s.fieldName) {}
        ~NodeScope()
        {
            s_.out->closeTo(depth_);
            s_.genericMask = mask_;
            s_.fieldName = field_;
        }
        NodeScope(const NodeScope&) = delete;
        NodeScope& operator=(const NodeScope&) = delete;

    private:
        Serializer& s_;
        int depth_;
        uint32_t mask_;
        const char* field_;
    };

    // Restores skippedFields and pass.
    class PassScope {
    public:
        explicit PassScope(Serializer& s) : s_(s), skipped_(s.skippedFields), pass_(s.pass) {}
        ~PassScope()
        {
            s_.skippedFields = skipped_;
            s_.pass = pass_;
        }
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;

    private:
        Serializer& s_;
        int32_t skipped_;
        int32_t pass_;
    };

    // Opens an element inside the current one; it stays open until the enclosing scope ends.
    void openChild(const char* name);
    void openChild(const std::string& name) { openChild(name.c_str()); }
    // An empty element inside the current one.
    void appendChild(const char* name)
    {
        out->open(name);
        out->close();
    }
    void enterExtensionLevel(uint8_t level)
    {
        if (level != 0)
            genericMask |= 1u << level;
    }
    bool isGeneric() const { return genericMask != 0; }
    // Opens the element of one field (true), or counts the field as skipped in this pass.
    bool openField(const FieldDescriptor& descriptor);

    // Failures that would make the document unreadable; the first one is kept.
    void failMissingRequiredField(const FieldDescriptor& descriptor, const char* owner);
    void failMissingConstructor(const char* sumName);
    void fail(const std::string& message);

    // The visitor hook: S::VoidConstSumVisitor<Serializer> calls this for the variant it visits.
    template <class C>
    void operator()(const C& variant);
};

}  // namespace lorimo::tinyldom2::xml
