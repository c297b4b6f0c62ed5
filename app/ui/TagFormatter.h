#pragma once

// The formatter of tag entry fields: a tag is letters only and at most 140 characters long (not
// counting white space at its ends), and tags are shown in lower case. As a validator it refuses any
// edit that would make the field's text an invalid tag.

#include <QString>
#include <QValidator>
#include <QVariant>

#include <functional>
#include <optional>

namespace lorimo::ui {

// A set of Unicode code points given by a rule.
class CharacterSet {
public:
    explicit CharacterSet(std::function<bool(char32_t)> rule) : rule_(std::move(rule)) {}
    // Letters and marks (the general categories L and M).
    static CharacterSet letters();
    bool contains(char32_t c) const { return rule_(c); }
    CharacterSet inverted() const;
    // Whether any code point of the text is in the set.
    bool intersects(const QString& text) const;

private:
    std::function<bool(char32_t)> rule_;
};

class TagFormatter : public QValidator {
    Q_OBJECT

public:
    explicit TagFormatter(QObject* parent = nullptr);

    int maxTagLength = 140;
    CharacterSet validCharacterSet = CharacterSet::letters();
    CharacterSet invalidCharacterSet = CharacterSet::letters().inverted();

    // A text shown as a tag: lower case; none for a value that is not text.
    std::optional<QString> stringForObjectValue(const QVariant& value) const;
    // The value of an entered text: the text itself, unchanged.
    QVariant objectValueForString(const QString& string) const { return string; }
    // Whether a text being typed may stand: at most maxTagLength characters once white space at
    // both ends is trimmed, and no character of invalidCharacterSet anywhere (untrimmed).
    bool isPartialStringValid(const QString& partial) const;

    State validate(QString& input, int& position) const override;
};

}  // namespace lorimo::ui
