#pragma once
// The window's side of recovery files: the host the keeper asks for text, captions,
// questions and pages, and the editor signals that tell it of changes, saves and
// documents that went. The decisions are the keeper's (recovery/core).
#include "recovery/core/recoveryhost.h"
#include "recovery/core/recoverykeeper.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class TForm1Zunfor;
class TZunEdit;

class MainFormRecoveryHost : public QObject, public Zun::RecoveryHost {
public:
    MainFormRecoveryHost(TForm1Zunfor* form, const QString& root);
    ~MainFormRecoveryHost() override;

    Zun::RecoveryKeeper& keeper() { return m_keeper; }
    // The editor's changes, saves and end reach the keeper from now on.
    void watch(TZunEdit* edit);

    qsizetype textLength(const Zun::Document& doc) override;
    bool copyText(const Zun::Document& doc, QByteArray& out) override;
    QString caption(const Zun::Document& doc) override;
    void flushEdits() override;
    void showStatus(const QString& text) override;
    void warn(const QString& text) override;
    void warnLater(const QString& text) override;
    Zun::OrphanAnswer askAboutOrphans(const QString& text) override;
    std::shared_ptr<Zun::Document> openFilePage(const QString& fileName) override;
    std::shared_ptr<Zun::Document> openNewPage() override;
    void fileNameChanged(const Zun::Document& doc) override;
    void putRecoveredText(const Zun::Document& doc, const QByteArray& text) override;
    void restored(const Zun::Document& doc) override;

private:
    TZunEdit* editorOf(const Zun::Document& doc) const;

    TForm1Zunfor* m_form;
    // The editor that changed each document last: a page being built is not among the
    // window's pages yet when its text arrives.
    QHash<const Zun::Document*, QPointer<TZunEdit>> m_lastEditor;
    // The editor whose change notices reach the keeper's journal, one per document.
    QHash<const Zun::Document*, QPointer<TZunEdit>> m_journalEditor;
    // Insertions announced but not told: the notice before an insertion gives its place
    // and length, its bytes are read from the text once it is done.
    struct PendingInsert {
        QPointer<TZunEdit> edit;
        long position = 0;
        long length = 0;
        bool wasSaved = false;
    };
    QList<PendingInsert> m_pendingInserts;
    // Last: it ends before what it calls on.
    Zun::RecoveryKeeper m_keeper;
};
