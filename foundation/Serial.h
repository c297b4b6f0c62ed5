#pragma once
// Serial documents: object types, the document holder and the per-kind read and write operations.
// See SerialTypes.h for how a type declares its fields.

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/SerialReader.h"
#include "foundation/SerialSchema.h"
#include "foundation/SerialTypes.h"
#include "foundation/SerialWriter.h"

namespace lorimo::serial {

// First base of every object type T; supplies the type tag and the entry's read and write.
template <class T>
class Referable : public ReferableBase {
public:
    static TypeTag Tag() { return TagOf<T>(); }
    TypeTag GetType() const override { return TagOf<T>(); }
    void Read(Reader& reader) override { reader.ReadObjectFields(static_cast<T&>(*this)); }
    void Write(Writer& writer) override { writer.WriteObject(static_cast<T&>(*this)); }
};

using SchemaBuildFunction = bool (*)(Schema&);

// Holder of one document of a kind: its version, its root and every object it owns.
class Document {
public:
    explicit Document(const char* doctype);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    virtual ~Document();

    // Forgets the root, destroys the objects from the last to the first, sets the version to 0.
    void Clear();
    bool IsVersion(int32_t v) const { return version == v; }

    // Logs "serial::Document(<doctype>): <code>" unless the code is NoError; returns the code.
    ErrorCode LogError(ErrorCode code) const;
    // As LogError, with ": <detail>" appended when the detail is not empty.
    ErrorCode ReportError(ErrorCode code, const std::string& detail) const;

    // Reads a document of this holder's kind. A failure leaves the holder as it was.
    ErrorCode FromJson(const Json::Value& json);
    // Writes the graph reachable from the root. A failure leaves `json` as it was.
    ErrorCode ToJson(Json::Value& json) const;

    // Takes ownership of an object that the holder's graph uses.
    template <class T>
    T* Adopt(std::unique_ptr<T> object) {
        T* raw = object.get();
        objects.push_back(std::move(object));
        return raw;
    }
    template <class T, class... Args>
    T* Create(Args&&... args) {
        return Adopt(std::make_unique<T>(std::forward<Args>(args)...));
    }

    int32_t version = -1;      // -1: nothing read yet; 0 after Clear
    const char* const doctype;
    ReferableBase* root = nullptr;                        // not owning; also among `objects`
    std::vector<std::unique_ptr<ReferableBase>> objects;  // after a read: the root last

protected:
    // What a document kind adds: the accepted versions, the root type and the schema walk.
    void SetKind(int32_t currentVersion, bool singleVersion, TypeTag rootType, SchemaBuildFunction build);
    bool AcceptsVersion(int32_t v) const;

private:
    int32_t currentVersion_ = 0;
    bool singleVersion_ = false;
    TypeTag rootType_ = nullptr;
    SchemaBuildFunction buildSchema_ = nullptr;
};

// A document kind: doctype, the versions it reads (up to `currentVersion`, or exactly it for a
// kind with a single version) and its root object type.
template <class Root>
class DocumentOf : public Document {
public:
    DocumentOf(const char* doctype, int32_t currentVersion, bool singleVersion = false) : Document(doctype) {
        SetKind(currentVersion, singleVersion, TagOf<Root>(), &BuildSchema<Root>);
    }
    Root* GetRoot() const { return static_cast<Root*>(root); }
    // Makes a new root object owned by the holder.
    Root* CreateRoot() {
        Root* r = Create<Root>();
        root = r;
        return r;
    }
};

}  // namespace lorimo::serial
