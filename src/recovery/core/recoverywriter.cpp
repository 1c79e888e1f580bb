#include "recovery/core/recoverywriter.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

namespace Zun {

struct RecoveryWriter::Private {
    using Clock = std::chrono::steady_clock;
    struct Job {
        QString path;
        bool removal = false;
        bool append = false;
        RecoveryHeader header;
        QByteArray text;
    };
    ProtectionListener listener; // set before the thread starts
    FileWrite writeFile;         // set before the thread starts
    FileAppend appendFile;       // set before the thread starts
    // Paths whose journal lost an append: nothing is appended until a write; guarded by
    // mutex.
    QSet<QString> wholeDue;
    std::chrono::milliseconds firstRetry;
    mutable std::mutex mutex;
    std::condition_variable wake; // a job was queued, or the writer is ending
    std::condition_variable done; // the queue ran empty
    std::deque<Job> queue;        // guarded by mutex
    // Writes that failed, waiting for their next try at retryAt; guarded by mutex.
    std::deque<Job> failed;
    Clock::time_point retryAt;
    std::chrono::milliseconds retryDelay; // guarded by mutex
    // Paths whose last write failed (waiting in `failed`, or queued for their next try);
    // guarded by mutex.
    QSet<QString> failing;
    // A write failed, and no write has succeeded since with no path left failing; guarded
    // by mutex. A removal does not end it: only a write shows that writing works again.
    QString problem;
    bool busy = false;   // a job is being done outside the lock; guarded by mutex
    bool ending = false; // guarded by mutex
    QStringList errors;  // guarded by mutex
    std::thread thread;

    // Waits for the next job: a queued one, or failed writes whose time has come.
    // False when the writer ends.
    bool nextJob(std::unique_lock<std::mutex>& lock, Job& job)
    {
        for (;;) {
            if (!queue.empty()) {
                job = std::move(queue.front());
                queue.pop_front();
                return true;
            }
            if (ending)
                return false;
            if (failed.empty()) {
                wake.wait(lock);
            } else if (wake.wait_until(lock, retryAt) == std::cv_status::timeout) {
                std::move(failed.begin(), failed.end(), std::back_inserter(queue));
                failed.clear();
                retryDelay = std::min(retryDelay * 2, kLongestRetry);
            }
        }
    }

    void run()
    {
        std::unique_lock lock(mutex);
        Job job;
        while (nextJob(lock, job)) {
            if (job.append && (wholeDue.contains(job.path) || failing.contains(job.path))) {
                wholeDue.insert(job.path);
                job = Job();
                if (queue.empty())
                    done.notify_all();
                continue;
            }
            busy = true;
            lock.unlock();
            QString error;
            if (job.append) {
                const WriteResult w = appendFile(job.path, job.text);
                if (!w.ok)
                    error = w.message;
            } else if (job.removal) {
                if (QFile::exists(job.path) && !QFile::remove(job.path))
                    error = QStringLiteral("復元ファイルを削除できませんでした : %1")
                                .arg(QDir::toNativeSeparators(job.path));
            } else {
                const WriteResult w = writeFile(job.path, job.header, job.text);
                if (!w.ok)
                    error = w.message;
            }
            const bool failedWrite = !job.removal && !error.isEmpty();
            // The text is let go before the lock: the window may reuse its buffer then.
            if (!failedWrite)
                job.text = QByteArray();
            lock.lock();
            std::optional<QString> changed;
            if (job.removal) {
                if (!error.isEmpty())
                    errors << error;
                failing.remove(job.path);
            } else if (failedWrite && job.append) {
                // Not tried again: the edits after it would land out of order. The path
                // stays failing until a whole write of it succeeds.
                failing.insert(job.path);
                wholeDue.insert(job.path);
                if (problem.isEmpty())
                    changed = problem = error;
            } else if (failedWrite) {
                failing.insert(job.path);
                // Kept, text and all, for the next try, unless a newer write or a removal
                // of the path was asked for meanwhile: that one stands. Appends queued
                // after it will be dropped, as it failed.
                const bool superseded = std::any_of(queue.begin(), queue.end(), [&](const Job& j) {
                    return j.path == job.path && !j.append;
                });
                if (!superseded) {
                    if (failed.empty())
                        retryAt = Clock::now() + retryDelay;
                    failed.push_back(std::move(job));
                }
                if (problem.isEmpty())
                    changed = problem = error;
            } else if (job.append) {
                // Says nothing of the path's last failure: only a write ends that.
            } else {
                retryDelay = firstRetry;
                failing.remove(job.path);
                if (!problem.isEmpty() && failing.isEmpty()) {
                    problem.clear();
                    changed = QString();
                }
            }
            job = Job();
            // Still busy: whoever waits for the writer also waits for what it tells.
            if (changed && listener) {
                lock.unlock();
                listener(*changed);
                lock.lock();
            }
            busy = false;
            if (queue.empty())
                done.notify_all();
        }
    }

    void enqueue(Job job)
    {
        {
            std::lock_guard lock(mutex);
            if (job.append) {
                if (wholeDue.contains(job.path))
                    return;
                queue.push_back(std::move(job));
            } else {
                // Older jobs of the path that have not started are superseded by this one,
                // and so is a failed write waiting for its next try.
                const auto samePath = [&](const Job& j) { return j.path == job.path; };
                std::erase_if(queue, samePath);
                std::erase_if(failed, samePath);
                wholeDue.remove(job.path);
                queue.push_back(std::move(job));
            }
        }
        wake.notify_one();
    }
};

RecoveryWriter::RecoveryWriter(ProtectionListener listener, FileWrite write,
                               std::chrono::milliseconds firstRetry, FileAppend append)
    : m_d(std::make_unique<Private>())
{
    m_d->appendFile = std::move(append);
    m_d->listener = std::move(listener);
    m_d->writeFile = std::move(write);
    m_d->firstRetry = firstRetry;
    m_d->retryDelay = firstRetry;
    m_d->thread = std::thread([d = m_d.get()] { d->run(); });
}

RecoveryWriter::~RecoveryWriter()
{
    {
        std::lock_guard lock(m_d->mutex);
        m_d->ending = true;
    }
    m_d->wake.notify_one();
    m_d->thread.join();
}

void RecoveryWriter::write(const QString& path, const RecoveryHeader& header,
                           const QByteArray& text)
{
    m_d->enqueue(Private::Job{path, false, false, header, text});
}

void RecoveryWriter::append(const QString& path, const QByteArray& bytes)
{
    m_d->enqueue(Private::Job{path, false, true, {}, bytes});
}

void RecoveryWriter::remove(const QString& path)
{
    m_d->enqueue(Private::Job{path, true, false, {}, {}});
}

bool RecoveryWriter::needsWholeWrite(const QString& path) const
{
    std::lock_guard lock(m_d->mutex);
    return m_d->wholeDue.contains(path);
}

void RecoveryWriter::waitIdle()
{
    std::unique_lock lock(m_d->mutex);
    m_d->done.wait(lock, [this] { return m_d->queue.empty() && !m_d->busy; });
}

bool RecoveryWriter::idle() const
{
    std::lock_guard lock(m_d->mutex);
    return m_d->queue.empty() && !m_d->busy;
}

QString RecoveryWriter::protectionProblem() const
{
    std::lock_guard lock(m_d->mutex);
    return m_d->problem;
}

QStringList RecoveryWriter::takeErrors()
{
    std::lock_guard lock(m_d->mutex);
    return std::exchange(m_d->errors, {});
}

} // namespace Zun
