#pragma once

// How a presenter tells a collection-backed list what to redraw after its model changed.

#include <functional>
#include <set>

#include "app/ui/CollectionView.h"

namespace lorimo::ui {

struct ListReloadRule {
    enum class Kind { sections, indexPaths, none, all };
    Kind kind = Kind::none;
    std::set<int> sections;          // for sections
    std::set<IndexPath> indexPaths;  // for indexPaths

    static ListReloadRule reloadSections(std::set<int> s) { return {Kind::sections, std::move(s), {}}; }
    static ListReloadRule reloadIndexPaths(std::set<IndexPath> p) { return {Kind::indexPaths, {}, std::move(p)}; }
    static ListReloadRule none() { return {}; }
    static ListReloadRule all() { return {Kind::all, {}, {}}; }
    bool operator==(const ListReloadRule&) const = default;
};

// Applies a rule to a list whose model was just stored. Index paths refresh their realised items of
// the list's item class in place through configure (the configuration a new item gets), leaving
// the selection, the scroll position and running animations alone; items out of view are skipped.
template <class Item>
void applyListReloadRule(const ListReloadRule& rule, CollectionView& view,
                         const std::function<void(Item&, IndexPath)>& configure) {
    switch (rule.kind) {
        case ListReloadRule::Kind::sections: view.reloadSections(rule.sections); break;
        case ListReloadRule::Kind::indexPaths:
            for (const IndexPath& path : rule.indexPaths)
                if (auto* item = dynamic_cast<Item*>(view.itemAtIndexPath(path))) configure(*item, path);
            break;
        case ListReloadRule::Kind::none: break;
        case ListReloadRule::Kind::all: view.reloadData(); break;
    }
}

}  // namespace lorimo::ui
