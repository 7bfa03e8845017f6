// The page-changing actions (CHANGEPAGE, OPENPAGE, ClosePage) and the small
// page actions (CloseAllPopups, CloseChildPages, CloseEnvelopeChildPages,
// OpenAsChildOfPrev, FadeToPage). They create and close page windows, so
// they live with the pages and register themselves with the action factory
// (RegisterPageActions, called by InstallStagePages).
#pragma once

#include <cstdint>

#include "script/QMCAction.h"

class QMCPageWindow;

class QMCChangePageAction : public QMCAction {
public:
    QMCChangePageAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    void WriteParameters(QMCOutArchive& archive) override;
    QMCFlag Execute() override;
    QMCFlag Trigger() override;
    std::int32_t GetParameterText(QMCString& text) override;
    std::int32_t SetParameterText(const QMCString& text) override;
    void CopyFrom(const QMCChangePageAction& source);

    QMCFlag SetTarget(const std::uint32_t& pageId, std::int32_t transition, std::int32_t unused = 0);
    QMCFlag SetTargetByEffect(const std::uint32_t& pageId, std::int32_t effect, std::int32_t unused = 0);
    std::uint32_t GetPageId() const { return m_PageId; }
    std::int32_t GetTransitionIndex() const { return m_Transition; }

private:
    std::uint32_t m_PageId = 0;
    std::int32_t m_Transition = -1;
};

class QMCOpenPageAction : public QMCAction {
public:
    QMCOpenPageAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    void WriteParameters(QMCOutArchive& archive) override;
    QMCFlag Execute() override;
    QMCFlag Trigger() override;
    std::int32_t GetParameterText(QMCString& text) override;
    std::int32_t SetParameterText(const QMCString& text) override;
    void CopyFrom(const QMCOpenPageAction& source);

    QMCFlag SetTarget(const std::uint32_t& pageId, std::int32_t openTransition, std::int32_t unused = 0);
    std::uint32_t GetPageId() const { return m_PageId; }
    std::int32_t GetOpenTransition() const { return m_OpenTransition; }

protected:
    std::uint32_t m_PageId = 0;
    std::int32_t m_OpenTransition = 0;
};

class QMCClosePageAction : public QMCAction {
public:
    QMCClosePageAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    void WriteParameters(QMCOutArchive& archive) override;
    QMCFlag Execute() override;
    QMCFlag Trigger() override;
    std::int32_t GetParameterText(QMCString& text) override;
    std::int32_t SetParameterText(const QMCString& text) override;
    void CopyFrom(const QMCClosePageAction& source);

    QMCFlag SetPageId(const std::uint32_t& pageId);
    QMCFlag SetTarget(const std::uint32_t& pageId, std::int32_t unused = 0);
    std::uint32_t GetPageId() const { return m_PageId; }

private:
    std::uint32_t m_PageId = 0;
};

// Closes every child page of the first open page window.
class QMCCloseAllPopupsAction : public QMCAction {
public:
    QMCCloseAllPopupsAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    void CopyFrom(const QMCCloseAllPopupsAction& source);

private:
    QMCEventTarget* m_StoredOwner = nullptr;
};

// Closes every child page of the owner's page window.
class QMCCloseChildPagesAction : public QMCAction {
public:
    QMCCloseChildPagesAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    void CopyFrom(const QMCCloseChildPagesAction& source);
};

class QMCCloseEnvelopeChildPagesAction : public QMCCloseChildPagesAction {};

// OPENPAGE opened as a child of the page window before the last one.
class QMCOpenAsChildOfPrevAction : public QMCOpenPageAction {
public:
    QMCOpenAsChildOfPrevAction();
    QMCFlag Execute() override;
    void CopyFrom(const QMCOpenAsChildOfPrevAction& source) { QMCOpenPageAction::CopyFrom(source); }
};

// Asks the title state to change to the page with a fade; 1 whatever it
// answers.
class QMCFadeToPageAction : public QMCAction {
public:
    QMCFadeToPageAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    void CopyFrom(const QMCFadeToPageAction& source);
    void SetPageId(std::uint32_t pageId) { m_PageId = pageId; }
    std::uint32_t GetPageId() const { return m_PageId; }

private:
    std::uint32_t m_PageId = 0;
};

// Closes the child pages of a page window by running a temporary ClosePage
// for its head child until none is left; 1.
QMCFlag CloseChildPagesOf(QMCPageWindow* window);

// The effect number of a transition index (0 outside the table) and the
// first index of an effect number (-1 when none).
std::int32_t PageTransitionValue(std::int32_t index);

void RegisterPageActions();
