#include "recovery/core/recoverywriter.h"

#include <QDir>
#include <QFile>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Zun {

struct RecoveryWriter::Private {
    struct Job {
        QString path;
        bool removal = false;
        RecoveryHeader header;
        QByteArray text;
    };
    mutable std::mutex mutex;
    std::condition_variable wake; // a job was queued, or the writer is ending
    std::condition_variable done; // the queue ran empty
    std::deque<Job> queue;        // guarded by mutex
    bool busy = false;            // a job is being done outside the lock; guarded by mutex
    bool ending = false;          // guarded by mutex
    QStringList errors;           // guarded by mutex
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return ending || !queue.empty(); });
            if (queue.empty()) // ending, and nothing left to do
                return;
            Job job = std::move(queue.front());
            queue.pop_front();
            busy = true;
            lock.unlock();
            QString error;
            if (job.removal) {
                if (QFile::exists(job.path) && !QFile::remove(job.path))
                    error = QStringLiteral("復元ファイルを削除できませんでした : %1")
                                .arg(QDir::toNativeSeparators(job.path));
            } else {
                const WriteResult w = writeRecoveryFile(job.path, job.header, job.text);
                if (!w.ok)
                    error = w.message;
            }
            // The text is let go before the lock: the window may reuse its buffer then.
            job.text = QByteArray();
            lock.lock();
            busy = false;
            if (!error.isEmpty())
                errors << error;
            if (queue.empty())
                done.notify_all();
        }
    }

    void enqueue(Job job)
    {
        {
            std::lock_guard lock(mutex);
            // Older jobs of the path that have not started are superseded by this one.
            std::erase_if(queue, [&](const Job& j) { return j.path == job.path; });
            queue.push_back(std::move(job));
        }
        wake.notify_one();
    }
};

RecoveryWriter::RecoveryWriter() : m_d(std::make_unique<Private>())
{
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
    m_d->enqueue(Private::Job{path, false, header, text});
}

void RecoveryWriter::remove(const QString& path)
{
    m_d->enqueue(Private::Job{path, true, {}, {}});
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

QStringList RecoveryWriter::takeErrors()
{
    std::lock_guard lock(m_d->mutex);
    return std::exchange(m_d->errors, {});
}

} // namespace Zun
