/*
 * Runs the library's timers on Qt's event loop: the library reports the delay to its next timer
 * through Wakeup, a single-shot QTimer waits that long, and OnTimeout has the library process its
 * messages.
 */
#include "ZemTimerPump.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QPointer>

#include <ZemSnapMng/ZemSnapMng.h>

namespace zemviewer {

namespace {
QPointer<ZemTimerPump> g_pPump;
}

ZemTimerPump& ZemTimerPump::Instance() {
    // The application object owns the pump; QPointer turns null once it is deleted, so no dangling
    // pointer is returned.
    if (g_pPump.isNull()) g_pPump = new ZemTimerPump(QCoreApplication::instance());
    return *g_pPump;
}

ZemTimerPump::ZemTimerPump(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ZemTimerPump::OnTimeout);
    ZemSetTimerWakeupHook(&ZemTimerPump::Wakeup, this);
}

ZemTimerPump::~ZemTimerPump() { ZemSetTimerWakeupHook(nullptr, nullptr); }

void ZemTimerPump::Wakeup(std::int64_t nMsToNextTimer, void* pUser) {
    auto* self = static_cast<ZemTimerPump*>(pUser);
    // A negative delay means nothing is pending.
    if (nMsToNextTimer < 0) {
        self->m_timer.stop();
        return;
    }
    const std::int64_t ms = std::min<std::int64_t>(nMsToNextTimer, std::numeric_limits<int>::max());
    self->m_timer.start(static_cast<int>(ms));
}

void ZemTimerPump::OnTimeout() {
    // The pump re-arms the QTimer through the hook before it returns.
    const int nTicks = ZemPumpMessages();
    if (nTicks > 0) emit Pumped(nTicks);
}

}  // namespace zemviewer
