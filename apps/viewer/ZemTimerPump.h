// Drives the library's timers (the tip window's dwell timer) from Qt's event
// loop: the library's wake-up hook arms one single-shot QTimer with the time
// to its next deadline, and the QTimer's timeout pumps the library's timers.
// No thread and no polling: when the library has no timer, nothing is armed.
#pragma once

#include <cstdint>

#include <QObject>
#include <QTimer>

namespace zemviewer {

class ZemTimerPump : public QObject {
    Q_OBJECT

public:
    // The pump of the calling (GUI) thread, created on first use as a child of
    // the application object, so that it goes when the application does.
    // Install it before the first tip window is created or afterwards; the
    // library tells the hook the current deadline at once.
    static ZemTimerPump& Instance();

    ~ZemTimerPump() override;

    // Milliseconds the QTimer is armed for, or -1 when it is idle.
    int ArmedMilliseconds() const { return m_timer.isActive() ? m_timer.interval() : -1; }

signals:
    // After every pump that delivered at least one tick.
    void Pumped(int nTicks);

private:
    explicit ZemTimerPump(QObject* parent);
    static void Wakeup(std::int64_t nMsToNextTimer, void* pUser);
    void OnTimeout();

    QTimer m_timer;
};

}  // namespace zemviewer
