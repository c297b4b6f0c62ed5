#include "app/ui/TagFormatter.h"

#include "app/ui/TextHelpers.h"

namespace lorimo::ui {

CharacterSet CharacterSet::letters() {
    return CharacterSet([](char32_t c) { return QChar::isLetter(c) || QChar::isMark(c); });
}

CharacterSet CharacterSet::inverted() const {
    return CharacterSet([rule = rule_](char32_t c) { return !rule(c); });
}

bool CharacterSet::intersects(const QString& text) const {
    for (char32_t c : text.toUcs4())
        if (contains(c)) return true;
    return false;
}

TagFormatter::TagFormatter(QObject* parent) : QValidator(parent) {}

std::optional<QString> TagFormatter::stringForObjectValue(const QVariant& value) const {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toLower();
}

bool TagFormatter::isPartialStringValid(const QString& partial) const {
    if (graphemeCount(partial.trimmed()) > maxTagLength) return false;
    return !invalidCharacterSet.intersects(partial);
}

QValidator::State TagFormatter::validate(QString& input, int& /*position*/) const {
    return isPartialStringValid(input) ? Acceptable : Invalid;
}

}  // namespace lorimo::ui
