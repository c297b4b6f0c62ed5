#pragma once

// Small helpers on widgets that most windows and panels use: pinning a subview to all edges of its
// parent, moving a view's content in from a registered content description, a colour-filled
// background view, and a view that re-applies appearance-dependent state.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/ui/Appearance.h"
#include "app/ui/Color.h"

namespace lorimo::ui {

// Where a subview goes among its siblings.
enum class WindowOrderingMode { above, below, out };

// Adds the subview as the parent's topmost child, filling the parent on every edge (with no margin)
// whatever the parent's later size.
void addSubviewWithConstraints(QWidget* parent, QWidget* subview);
// The same, placed above or below a sibling (or above or below all siblings without one).
void addSubviewWithConstraints(QWidget* parent, QWidget* subview, WindowOrderingMode mode,
                               QWidget* relativeTo);

// Content descriptions stand in for interface files: one builder per view class name, which makes
// the content of an owner (it may keep pointers to the parts it made, as outlets) and answers the
// view held at a key path ("contentView"), or none.
using ContentBuilder = std::function<QWidget*(QWidget* owner, const QString& keyPath)>;
void registerContentDescription(const QString& className, ContentBuilder builder);

// Builds the description named after the receiver's class (its meta-object class name without the
// namespace) and moves the content view's children and layout into the receiver; the content view
// itself is deleted. Answers false, and changes nothing, when there is no description for the
// class (a packaging fault, reported in the log). A description that answers no view still runs.
bool loadContentFromNib(QWidget* receiver, const QString& keyPath = QStringLiteral("contentView"));

// A view filled with one colour. With ignoreMouseEvents, clicks on its own area pass through to
// whatever lies behind it, while its children still receive theirs.
class BackgroundColorView : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundColorView(QWidget* parent = nullptr);

    Color color() const { return color_; }
    // Stores the colour; applies it only when it differs from the previous one.
    void setColor(const Color& color);
    bool ignoreMouseEvents() const { return ignoreMouseEvents_; }
    void setIgnoreMouseEvents(bool ignore);

    // The colour now painted, resolved under the view's appearance when it was last applied.
    QColor layerColor() const { return layerColor_; }
    // How many times the colour was applied (a repaint of the fill).
    int colorApplications() const { return applications_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();

    Color color_ = Color::white();
    bool ignoreMouseEvents_ = false;
    QColor layerColor_;
    int applications_ = 0;
    AppearanceTracker appearance_;
};

// A view that runs one callback, under its effective appearance, whenever that appearance changes.
// The callback does not run when it is assigned: the owner applies the initial state itself.
class ApperanceUpdatableView : public QWidget {
    Q_OBJECT

public:
    explicit ApperanceUpdatableView(QWidget* parent = nullptr);
    std::function<void()> appearanceDependentUpdate;

protected:
    bool event(QEvent* event) override;

private:
    AppearanceTracker appearance_;
};

// An access token of the cloud storage service with its expiry time.
struct GoogleToken {
    QString token;
    qint64 expiresAt = 0;   // milliseconds since 1970
    qint64 threshold = 0;   // milliseconds before the expiry at which it already counts as expired
    bool isExpired() const;
    bool isExpired(qint64 nowMilliseconds) const { return expiresAt - threshold <= nowMilliseconds; }
};

// File types. Linux describes files by MIME type; the type identifiers here are the application's
// names for the types it tells apart (PowerPoint files), and a file of another type is named by its
// MIME type.
namespace UTTypeHelper {
std::optional<QString> fileExtension(const QString& mimeType);
std::optional<QString> typeIdentifier(const QString& filePath);
QStringList powerPointTypeIdentifiers();
}  // namespace UTTypeHelper

}  // namespace lorimo::ui
