#pragma once
// Documents for scene tests, read from presentation XML with the document reader.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/document/reader/Deserialize.h"
#include "engine/viewer/scene/tests/SceneFakes.h"

namespace lorimo::viewer::testing {

// Reads a whole presentation; a reading failure fails the test and gives an empty document.
// With LORIMO_SCENE_CORPUS set, the text is also written into that folder as a fuzzing seed.
inline std::unique_ptr<MemoryDocument> ReadDocument(const std::string& xml) {
    if (const char* corpus = std::getenv("LORIMO_SCENE_CORPUS")) {
        std::ofstream(std::string(corpus) + "/" + std::to_string(std::hash<std::string>()(xml) % 1000000007) +
                      ".xml")
            << xml;
    }
    tinyldom2::Lorimo root;
    const tinyldom2::ReadResult result = tinyldom2::xml::Deserialize(xml, root);
    EXPECT_FALSE(result.failed()) << result.message();
    return std::make_unique<MemoryDocument>(std::move(root));
}

}  // namespace lorimo::viewer::testing
