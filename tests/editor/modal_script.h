// Drives modal dialogs as a user would: each step waits until the active modal dialog has the
// expected object name, then acts on it. Actions that close or open dialogs are posted, so
// that the step returns before the next modal loop starts.
#pragma once

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <deque>
#include <functional>

class ModalScript {
  public:
    using Action = std::function<void(QWidget*)>;

    ModalScript() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    // Waits for dialog `name`, then runs `action` on it.
    ModalScript& On(const QString& name, Action action) {
        steps_.push_back({name, std::move(action), {}});
        return *this;
    }
    // Waits for dialog `name` and until `ready` holds for it (for a dialog that is still
    // finishing the work of a sub-dialog that just closed), then runs `action` on it.
    ModalScript& OnceReady(const QString& name, std::function<bool(QWidget*)> ready,
                           Action action) {
        steps_.push_back({name, std::move(action), std::move(ready)});
        return *this;
    }
    // Waits for dialog `name`, then clicks its button `button` (posted).
    ModalScript& Click(const QString& name, const QString& button) {
        return On(name, [button](QWidget* w) { ClickLater(w, button); });
    }

    static void ClickLater(QWidget* dialog, const QString& button) {
        auto* b = dialog->findChild<QAbstractButton*>(button);
        if (b == nullptr) {
            ADD_FAILURE() << "no button " << button.toStdString() << " in "
                          << dialog->objectName().toStdString();
            return;
        }
        QTimer::singleShot(0, b, [b] { b->click(); });
    }

    bool Finished() const { return steps_.empty(); }
    // "objectName|windowTitle" of every dialog a step acted on, in order.
    const std::vector<QString>& Seen() const { return seen_; }

  private:
    struct Step {
        QString name;
        Action action;
        std::function<bool(QWidget*)> ready;
    };

    void Poll() {
        if (steps_.empty() || busy_)
            return;
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || w->objectName() != steps_.front().name || !w->isVisible())
            return;
        if (steps_.front().ready && !steps_.front().ready(w))
            return;
        Step step = std::move(steps_.front());
        steps_.pop_front();
        seen_.push_back(w->objectName() + "|" + w->windowTitle());
        busy_ = true;
        step.action(w);
        busy_ = false;
    }

    QTimer timer_;
    std::deque<Step> steps_;
    std::vector<QString> seen_;
    bool busy_ = false;
};

// Saves a picture of `w` under $TK_SHOTS (when set), for looking at the screens.
inline void SaveShot(QWidget* w, const QString& name) {
    const char* dir = std::getenv("TK_SHOTS");
    if (dir == nullptr || *dir == '\0')
        return;
    QDir().mkpath(dir);
    w->grab().save(QString(dir) + "/" + name + ".png");
}
