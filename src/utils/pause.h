#pragma once
// A pause inside a coroutine that ends early when the object it waits for goes,
// so the frames awaiting it go with their owner instead of outliving it (and,
// at exit, the program).

#include <QCoroTask>

#include <chrono>

class QObject;

namespace utils {

QCoro::Task<> pauseWhileAlive(const QObject *owner, std::chrono::milliseconds gap);

} // namespace utils
