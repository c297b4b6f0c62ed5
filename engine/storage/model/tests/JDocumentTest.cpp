#include "engine/storage/model/JDocument.h"

#include <gtest/gtest.h>

namespace lorimo::nimbo::internal::storage {
namespace {
TEST(JDocument, Compiles) {
    JDocumentHolder doc;
    doc.version = 9;
    doc.CreateRoot();
    Json::Value out;
    EXPECT_EQ(doc.ToJson(out), serial::ErrorCode::EmptyVariant);
}
}  // namespace
}  // namespace lorimo::nimbo::internal::storage
