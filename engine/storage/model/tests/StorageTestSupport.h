#pragma once
// Shared helpers of the storage model tests: JSON text in and out, and reading a body with the
// error's code and logged detail.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <memory>
#include <string>

#include "engine/storage/model/JDocument.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::nimbo::internal::storage::testing {

inline Json::Value ParseJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        ADD_FAILURE() << "fixture JSON does not parse: " << errors;
    return value;
}

inline std::string CompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

struct Outcome {
    serial::ErrorCode code = serial::ErrorCode::NoError;
    std::string detail;  // the logged message after "serial::Document(<doctype>): <code>: "
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << serial::ErrorCodeName(o.code) << " \"" << o.detail << "\"";
}

// Runs a read or write of `doc` and picks the detail out of the line the document logs.
template <class Operation>
Outcome Capture(const serial::Document& doc, Operation&& operation) {
    test::LogCapture capture;
    Outcome outcome;
    outcome.code = operation();
    const std::string prefix = std::string("serial::Document(") + doc.doctype + "): " +
                               serial::ErrorCodeName(outcome.code) + ": ";
    for (const std::string& message : capture.Messages())
        if (message.rfind(prefix, 0) == 0)
            outcome.detail = message.substr(prefix.size());
    return outcome;
}

inline Outcome ReadBody(JDocumentHolder& doc, const Json::Value& body) {
    return Capture(doc, [&] { return doc.FromJson(body); });
}

inline Outcome WriteBody(const JDocumentHolder& doc, Json::Value& body) {
    return Capture(doc, [&] { return doc.ToJson(body); });
}

}  // namespace lorimo::nimbo::internal::storage::testing
