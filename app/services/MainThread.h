#pragma once
// The one hand-over of work to the Qt main thread. The networking framework runs a request's
// handlers on its HTTP client's worker thread; the service clients (and every caller that touches
// interface or engine state) move results to the main thread through this. The work is posted to
// the main thread's event loop, also when the caller is already on the main thread, and dropped
// when its owner is gone by the time it would run (or when no application object exists).

#include <functional>
#include <memory>

class QObject;

namespace lorimo::services {

void PostToMainThread(std::weak_ptr<const void> owner, std::function<void()> work);
void PostToMainThread(QObject* owner, std::function<void()> work);

// Whether the caller runs on the main thread (the application object's thread).
bool IsMainThread();

}  // namespace lorimo::services
