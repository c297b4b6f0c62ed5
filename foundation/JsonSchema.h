#pragma once
// Checks that a JSON object read from a data file has the members a reader needs, of types it can
// convert, before anything is read from it.

#include <json/value.h>

namespace lorimo {

// One row of a schema table. A table is an array of rows ended by a row whose name is null;
// tables are constant data of their users.
struct SchemaField {
    const char* name;
    Json::ValueType type;
};

// True when every row's member is present and convertible to its type by JsonCpp's rules (null
// converts to every type, numbers and booleans to real, boolean and string, integers and reals
// in range to the integer types; arrays and objects only to their own type). At the first row
// that fails, logs ERROR "MatchObjectSchema: failed to match field: <name> (missing key|invalid
// key)" and returns false. A value that is not an object has no members.
bool MatchObjectSchema(const Json::Value& object, const SchemaField* fields);

// JsonCpp's reader reads numbers through string streams, which take the process-wide C++ locale.
// The process keeps that locale classic from start-up (the toolkit changes only the C locale, which
// those streams ignore), so no reader switches it. True when the global C++ locale reads JSON numbers
// as the classic one does (decimal point '.', no digit grouping); otherwise logs ERROR "<caller>: the
// process's C++ locale does not read JSON numbers" and returns false, so that a number is never read
// wrongly (under a comma-decimal locale "0.5" would read as 0 or 5).
bool GlobalLocaleReadsJsonNumbers(const char* caller);

}  // namespace lorimo
