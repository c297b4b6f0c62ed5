#pragma once

// The owner of one view, the unit in which modules show content inside other content. Replacing
// the view puts the new one where the old one was (same parent, place among siblings and geometry)
// and takes the old one out of its parent; the caller decides what becomes of it.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace lorimo::ui {

class ViewController : public QObject {
    Q_OBJECT

public:
    explicit ViewController(QWidget* view = nullptr, QObject* parent = nullptr);
    // A view that no parent owns goes with its controller.
    ~ViewController() override;

    QWidget* view() const { return view_; }
    void setView(QWidget* view);

private:
    QPointer<QWidget> view_;
};

}  // namespace lorimo::ui
