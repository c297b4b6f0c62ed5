#pragma once
// Generates legacy documents for tests: for a given version, the envelope and one object of every
// type that the version has, each with exactly the fields stored in that version.
//
// The field table here is written from the file format's description, independently of the type
// declarations, so that a wrong version range in the types shows up as a failed read or a
// different write-back. Malformed documents are mutations of the generated ones.

#include <json/value.h>

#include <string>
#include <vector>

namespace lorimo::legacy::test {

// The id under which the generated document stores the one object of a type.
std::string IdOf(const std::string& type);

// The object types that a document of this version can hold, in the order they are emitted.
std::vector<std::string> TypesInVersion(int version);

// A document of the version with one object of every type in TypesInVersion, all reachable from
// the root. Negative versions and 0 and 1 hold only the Document, with no fields.
Json::Value BuildDocument(int version);

// The generated value of a record type (one of the table's records) for a version.
Json::Value BuildRecord(const std::string& record, int version);

// The entry and the "fields" of the object stored under IdOf(type).
Json::Value& EntryOf(Json::Value& document, const std::string& type);
Json::Value& FieldsOf(Json::Value& document, const std::string& type);

// The document with every id replaced by its object's type name and the objects keyed by type,
// so that a written document compares with a generated one whatever ids the writer chose.
Json::Value Canonical(const Json::Value& document);

Json::Value ParseJson(const std::string& text);
std::string PrintJson(const Json::Value& value);

}  // namespace lorimo::legacy::test
