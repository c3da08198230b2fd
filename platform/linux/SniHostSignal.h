#pragma once
// Receives the StatusNotifierWatcher's announcement of a new host (D-Bus signals need real
// slots) and hands it to a plain callback.
#include <QObject>
#include <functional>

namespace platform::linux_ {

class SniHostSignal : public QObject {
    Q_OBJECT
public:
    std::function<void()> onRegistered;
public slots:
    void registered() {
        if (onRegistered) onRegistered();
    }
};

}  // namespace platform::linux_
