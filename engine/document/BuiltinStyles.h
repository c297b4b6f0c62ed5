#pragma once
// The built-in style declarations that stand in front of every document's own. The first one
// matches every object and gives every property a value, so every resolution ends at a value.

#include <memory>
#include <vector>

#include "engine/document/Model.h"

namespace lorimo::tinyldom2 {

class StyleDeclarationList {
public:
    struct Declaration {
        SimpleSelector selector;
        std::unique_ptr<StyleBlock> block;  // held by pointer, so blocks keep their addresses
    };

    // Appends a declaration with a new empty block and returns the block to fill in.
    StyleBlock& add(const SimpleSelector& selector);

    const std::vector<Declaration>& declarations() const { return declarations_; }
    size_t size() const { return declarations_.size(); }

private:
    std::vector<Declaration> declarations_;
};

// Appends the thirteen built-in declarations, in their order of precedence within a level.
void appendBuiltinStyleDeclarations(StyleDeclarationList& list);

// The process-wide built-in list, built on first use and read-only afterwards.
const StyleDeclarationList& builtinStyleDeclarations();

// A new list with the same declarations.
StyleDeclarationList makeBuiltinStyleDeclarations();

}  // namespace lorimo::tinyldom2
