// The English string table. Keys are the ones views and interface descriptions name.

#include <QHash>

#include <array>
#include <string_view>

#include "app/ui/Strings.h"

namespace lorimo::ui {
namespace {

struct Entry {
    std::string_view key;
    std::string_view text;
};

constexpr std::array kStrings = {
    Entry{"alertFactory.button[ok].title", "OK"},
    Entry{"alertFactory.cannotOpenBundle.title", "The presentation can't be opened"},
    Entry{"alertFactory.cannotOpenBundle.message", "The file is damaged or was made by a newer version."},
    Entry{"common.button.cancel", "Cancel"},
    Entry{"common.button.close", "Close"},
    Entry{"common.button.done", "Done"},
};

const QHash<QString, QString>& table() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const Entry& e : kStrings)
            m.insert(QString::fromUtf8(e.key.data(), qsizetype(e.key.size())),
                     QString::fromUtf8(e.text.data(), qsizetype(e.text.size())));
        return m;
    }();
    return map;
}

}  // namespace

QString localizedString(const QString& key) { return table().value(key, key); }
bool hasLocalizedString(const QString& key) { return table().contains(key); }

}  // namespace lorimo::ui
