#pragma once
// The one-time conversion, at load, of documents of the older vemba layout whose topics are
// frames: each rectangle or circle frame becomes a topic container with an explicit topic and a
// separate outline shape, invisible page frames become page containers, and the frames' styling
// moves into declarations keyed by the new objects' ids. Other documents are left unchanged.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/document/Model.h"
#include "engine/document/StyleIndex.h"

namespace lorimo::viewer {

class DocumentConverter {
public:
    // Converts in place; false when a frame could not be converted (it is then dropped, or keeps
    // a reference to a missing object) and the style steps were skipped.
    static bool Convert(tinyldom2::Lorimo& model);

private:
    explicit DocumentConverter(tinyldom2::Lorimo& model);
    bool Run();
    void ConvertFrame(const tinyldom2::ZObject& frame, const tinyldom2::HasChildrenDeprecated& topic);
    std::vector<tinyldom2::TopicChild> BuildTopicChildren(const tinyldom2::ZObject& frame,
                                                          const tinyldom2::HasChildrenDeprecated& topic);
    std::string NextId();
    const tinyldom2::ZObject* FindSource(const std::string& id) const;

    tinyldom2::Lorimo& model_;
    tinyldom2::StyleIndex styleIndex_;
    std::unordered_map<std::string, tinyldom2::StyleBlock> styleBlocksById_;
    std::vector<std::string> styleBlockOrder_;  // ids in first-use order, for a fixed output order
    std::vector<tinyldom2::UniquePtr<tinyldom2::ZObject>> newObjects_;
    std::vector<tinyldom2::UniquePtr<tinyldom2::ZObject>> pending_;
    std::vector<const tinyldom2::ZObject*> sourceObjects_;
    int32_t idCounter_ = 1;
    bool failed_ = false;

    tinyldom2::StyleBlock& BlockOf(const std::string& id);
};

}  // namespace lorimo::viewer
