// The display panel.
#include "stage/QMCDisplayPanel.h"

#include <memory>
#include <string>
#include <vector>

#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMediaService.h"
#include "app/QMCTitleStateService.h"
#include "app/QMCWatch.h"
#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibImages.h"
#include "platform/debug.h"
#include "platform/win_messages.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCParaText.h"

using plat::debug::Channel;

QMCDisplay::~QMCDisplay() {
    QMCDisplay::OnClosing();
    // A queued copy of the arrival sound may outlive the panel.
    RemoveReceiverWatches(this);
    m_Bitmap.Delete();
}

void QMCDisplay::OnClosing() {
    // Fired while the whole panel still stands: the list that removes it
    // calls this before deleting it.
    FirePanelCloseOnce();
}

QMCFlag QMCDisplay::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCSpritePanel::ReadDefinition(archive, page) == 0) return 0;
    std::int32_t length = 0;
    if (archive.ReadInt32(length).Fail() != 0) {
        return plat::debug::Fail(Channel::PageData, "display panel %d: definition text length cut short", GetId());
    }
    // A length the record cannot hold fails the read instead of reading on.
    if (length < 0 || static_cast<std::uint32_t>(length) > archive.Remaining()) {
        return plat::debug::Fail(Channel::PageData, "display panel %d: definition text of %d bytes, %u left", GetId(),
                                 length, archive.Remaining());
    }
    m_DefinitionText = QMCString();
    if (length == 0) return 1;
    std::vector<char> text(static_cast<std::size_t>(length));
    archive.Read(text.data(), length);
    m_DefinitionText = QMCString(QMCBaseString(text.data(), length));
    return 1;
}

QMCString QMCDisplay::GetPanelText() {
    QMCString text;
    bool any = false;
    QMCDisplayObjectList& objects = GetObjectList();
    for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
        const auto* paragraph = dynamic_cast<const QMCParaText*>(o);
        if (paragraph == nullptr || paragraph->GetTextLength() == 0) continue;
        if (any) text.Append("\r");
        text.Append(paragraph->GetText());
        any = true;
    }
    return any ? text : m_DefinitionText;
}

QMCFlag QMCDisplay::Create() {
    m_Creating = 1;
    const QMCFlag result = QMCSpritePanel::Create();
    if (result != 0) {
        if (QMCDisplayObject* backdrop = GetObjectList().GetHead()) backdrop->SetTransparent();
        FireEvent(static_cast<std::int16_t>(g_Evt_on_load.GetValue()),
                  static_cast<std::int16_t>(g_Panel_Display.GetValue()));
    }
    m_Creating = 0;
    return result;
}

QMCFlag QMCDisplay::Destroy() {
    if (m_Creating != 0) return 1;
    return QMCPanel::Destroy();
}

QMCFlag QMCDisplay::DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag flag) {
    if (m_ShowUnderlay == 0) return QMCPanel::DrawBackground(canvas, rect, 0);
    if (flag != 0) DrawUnderlay(canvas, rect);
    return 1;
}

QMCFlag QMCDisplay::DrawOverlay(QMCCanvas* canvas, const QMCRect& rect) {
    if (m_Dimmed == 0) return 1;
    QMCCanvas* target = canvas;
    if (target == nullptr) {
        target = GetCanvas();
        if (target == nullptr) return plat::debug::Fail(Channel::Pages, "display panel %d: no canvas to dim", GetId());
    }
    auto release = [&]() {
        if (canvas == nullptr) ReleaseCanvas(target);
    };
    QMCDibSection pattern = LoadBitmapResourceByName("IDB_DITHER_PATTERN", 1);
    if (pattern.IsNull()) {
        release();
        return 1;
    }
    const std::int32_t w = BitmapWidth(pattern);
    const std::int32_t h = BitmapHeight(pattern);
    QMCFlag result = 1;
    {
        QMCOffscreenCanvas tiled(target, m_Rect.Width(), m_Rect.Height());
        QMCOffscreenCanvas source(pattern);
        if (w <= 0 || h <= 0 || tiled.HasBitmap() == 0 || source.HasBitmap() == 0) {
            result = plat::debug::Fail(Channel::Pages, "display panel %d: no canvas for the dither", GetId());
        } else {
            const QMCRect whole(0, 0, w, h);
            for (std::int32_t y = 0; y < m_Rect.Height(); y += h) {
                for (std::int32_t x = 0; x < m_Rect.Width(); x += w) {
                    const QMCRect to(x, y, x + w, y + h);
                    tiled.Blit(&source, &whole, &to, 0);
                }
            }
            const QMCRect from(0, 0, m_Rect.Width(), m_Rect.Height());
            target->Blit(&tiled, &from, &rect, 1);
        }
    }
    pattern.Delete();
    release();
    return result;
}

namespace {

bool IsPostcardSide(const QMCPanel* panel) {
    const auto* display = dynamic_cast<const QMCDisplay*>(panel);
    return display != nullptr && display->IsPostcardPanel() != 0;
}

}  // namespace

QMCFlag QMCDisplay::OnMouseDown(QMCPoint& point) {
    PublishMousePoint(point);
    // A postcard on top that holds the input (written on, not yet turned)
    // keeps presses on other panels from going anywhere.
    QMCPanel* under = m_PageWindow != nullptr ? m_PageWindow->PanelAt(point) : nullptr;
    if (under != nullptr && !IsPostcardSide(under)) {
        QMCPageWindow* top = QMCFramePages::GetPageList().GetTail();
        QMCPage* topPage = top != nullptr ? top->GetPage() : nullptr;
        auto* first = topPage != nullptr ? dynamic_cast<QMCDisplay*>(topPage->GetPanels().GetHead()) : nullptr;
        if (IsPostcardSide(first) && first->HoldsInput() != 0) {
            PW_DEBUG(Pages, "display panel %d: the postcard holds the input, the press goes nowhere", GetId());
            return 1;
        }
    }
    // Unlike a plain sprite panel, a display panel takes presses while its
    // page has a closable child: the click then closes the child.
    return QMCPanel::OnMouseDown(point);  // NOLINT(bugprone-parent-virtual-call)
}

QMCFlag QMCDisplay::OnClick(QMCPoint& point) {
    const QMCPoint content = ToContent(point);
    QMCFlag allowBelow = 1;
    QMCFlag mayClose = 1;
    QMCPageWindow* top = QMCFramePages::GetPageList().GetTail();
    // A postcard on top hears of every click on a panel that is not a
    // postcard, on its own page too; while written on it takes the click.
    QMCPanel* under = m_PageWindow != nullptr ? m_PageWindow->PanelAt(point) : nullptr;
    if (under != nullptr && !IsPostcardSide(under) && top != nullptr) {
        if (QMCPage* topPage = top->GetPage(); topPage != nullptr) {
            auto* first = dynamic_cast<QMCDisplay*>(topPage->GetPanels().GetHead());
            if (IsPostcardSide(first)) allowBelow = first->OnClickOutside();
        }
    }
    if (allowBelow != 0 && top != nullptr && m_PageWindow != nullptr && top != m_PageWindow &&
        QMCFramePages::IsPageOpen(top) != 0) {
        // The click is outside the topmost popup.
        if (m_CaptureObject != nullptr) {
            const QMCObjectTypeId type = m_CaptureObject->GetTypeId();
            if (type == g_Obj_NoCloseHotspot || type == g_Obj_PlacesSwitch) {
                mayClose = 0;
            } else if (type == g_Obj_NavBarHotspot) {
                mayClose = 0;
                StopAllMedia(0);
                m_PageWindow->CloseChildPages(0);
            }
            QMCDisplayObject* captured = m_CaptureObject;
            m_CaptureObject = nullptr;
            if (mayClose == 0) captured->OnClick(content, 0);
            if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ReleaseCaptureObject();
        }
        if (mayClose != 0) {
            StopAllMedia(0);
            QMCClosePageAction close;
            close.SetTarget(top->GetPageId());
            close.Trigger();
            return 1;
        }
    }
    // The ambient random sounds and animations a navigation held back play
    // again from the first click that is not a navigation.
    EnableActionType(g_Act_PlayRandomWave);
    EnableActionType(g_Act_PlayRandomOffsetPics);
    if (IsBackdropTransparentAt(content) != 0) return PassClickBelow(point, true);
    if (allowBelow != 0 && mayClose != 0) return QMCSpritePanel::OnClick(point);
    return 1;
}

QMCFlag QMCDisplay::RepaintDirty() {
    if (m_NoRepaint != 0) return 1;
    return QMCSpritePanel::RepaintDirty();
}

// ---- arrival sound --------------------------------------------------------------

QMCFlag QMCDisplay::OnOpen() {
    QMCString name;
    if (m_PageWindow != nullptr && TitleState().TakeArrivalSound(m_PageWindow->GetPageId(), name) != 0)
        PlayArrivalSound(name);
    return QMCSpritePanel::OnOpen();
}

QMCObList* QMCDisplay::OnOpenActions() {
    const auto onOpen = static_cast<std::int16_t>(g_Evt_on_open.GetValue());
    for (QMCEventHandler* h = GetHandlers().GetHead(); h != nullptr; h = GetHandlers().GetNext(h))
        if (h->GetEventId() == onOpen) return h->GetActions();
    return nullptr;
}

void QMCDisplay::DropArrivalSound() {
    if (m_OpenSound == nullptr) return;
    if (QMCObList* actions = OnOpenActions()) actions->Remove(m_OpenSound);
    m_OpenSound = nullptr;
}

QMCFlag QMCDisplay::PlayArrivalSound(const QMCString& name) {
    QMCObList* actions = OnOpenActions();
    if (actions == nullptr) {
        return plat::debug::Fail(Channel::Media, "display panel %d: no on_open actions for the arrival sound %s",
                                 GetId(), name.CStr());
    }
    // One arrival sound at a time; the on_open actions own it, so that it
    // is deleted once whichever way it goes.
    DropArrivalSound();
    std::unique_ptr<QMCActionBase> sound = Media().MakeArrivalSound(name, this);
    if (sound == nullptr) {
        return plat::debug::Fail(Channel::Media, "display panel %d: arrival sound %s not set up", GetId(),
                                 name.CStr());
    }
    if (actions->AddTail(sound.get()) == 0) {
        return plat::debug::Fail(Channel::Media, "display panel %d: no room for the arrival sound", GetId());
    }
    m_OpenSound = sound.release();
    m_OpenSound->AddDoneWatch(this);
    return 1;
}

void QMCDisplay::OnWatchEnd(QMCWatch* watch, std::intptr_t value) {
    // The sound played: it plays once per arrival.
    if (watch == nullptr || value == 0 || watch->IsActionWatch() == 0) return;
    DropArrivalSound();
}

// ---- edit-field chain ------------------------------------------------------------

QMCFlag QMCDisplay::AddEditField(QMCEditBox* box, QMCFlag flowsOn) {
    if (box == nullptr) return 0;
    m_EditFields.push_back(QMCEditFieldRec{box, flowsOn != 0 ? QMCFlag{1} : QMCFlag{0}, 1});
    return 1;
}

QMCDisplay::QMCEditFieldRec* QMCDisplay::FindField(QMCDisplayObject* box) {
    if (box == nullptr) return nullptr;
    for (QMCEditFieldRec& field : m_EditFields)
        if (field.box == box) return &field;
    return nullptr;
}

QMCDisplay::QMCEditFieldRec* QMCDisplay::StepField(QMCEditFieldRec* field, std::int32_t step) {
    if (field == nullptr || m_EditFields.empty()) return nullptr;
    const auto count = static_cast<std::int32_t>(m_EditFields.size());
    const auto index = static_cast<std::int32_t>(field - m_EditFields.data());
    return &m_EditFields[static_cast<std::size_t>((index + step + count) % count)];
}

QMCEditBox* QMCDisplay::NextEditField(QMCEditBox* box) {
    QMCEditFieldRec* next = StepField(FindField(box), 1);
    return next != nullptr ? next->box : nullptr;
}

QMCEditBox* QMCDisplay::PrevEditField(QMCEditBox* box) {
    QMCEditFieldRec* prev = StepField(FindField(box), -1);
    return prev != nullptr ? prev->box : nullptr;
}

QMCFlag QMCDisplay::FlowsOn(QMCEditBox* box) {
    const QMCEditFieldRec* field = FindField(box);
    return field != nullptr ? field->flowsOn : QMCFlag{0};
}

QMCFlag QMCDisplay::IsFieldEnabled(QMCEditBox* box) {
    const QMCEditFieldRec* field = FindField(box);
    return field != nullptr ? field->enabled : QMCFlag{0};
}

void QMCDisplay::EnableEditField(QMCEditBox* box, QMCFlag enable, QMCFlag redraw) {
    QMCEditFieldRec* field = FindField(box);
    if (field == nullptr) {
        PW_DEBUG(Pages, "display panel %d: the edit box is not in the chain", GetId());
        return;
    }
    field->enabled = enable != 0 ? 1 : 0;
    if (enable == 0) {
        box->SetSelection(0, 0, 0);
        box->OnKillFocus();
        box->Disable(redraw);
    } else {
        box->Enable(redraw);
        box->OnSetFocus();
    }
}

void QMCDisplay::FocusField(QMCEditFieldRec& field) {
    SetFocusObject(field.box);
    field.enabled = 1;
    field.box->Enable(1);
    field.box->OnSetFocus();
}

QMCFlag QMCDisplay::WrapWord(QMCEditFieldRec& field, QMCEditFieldRec& next, char character) {
    const std::string text = field.box->GetText().GetData();
    const std::size_t blank = text.rfind(' ');
    if (blank == std::string::npos) return 1;  // one long word: the character is dropped
    const std::string word = text.substr(blank + 1) + character;
    const std::string moved = word + next.box->GetText().GetData();
    // The next field must hold what moves into it; otherwise the character
    // is dropped and both fields keep their text.
    if (next.box->Fits(QMCString(moved.c_str())) == 0) {
        PW_DEBUG(Pages, "display panel %d: no room to wrap into the next field", GetId());
        return 1;
    }
    field.box->SetText(QMCString(text.substr(0, blank).c_str()), 1);
    field.box->MoveCaretToEnd();
    next.box->SetText(QMCString(moved.c_str()), 1);
    field.box->OnKillFocus();
    FocusField(next);
    // The caret goes after the moved word and the character, not to the end
    // of the next field's text: there the next keys typed would land after
    // the field's old text instead of going on with the word.
    const auto caret = static_cast<std::int32_t>(word.size());
    next.box->SetSelection(caret, caret, 1);
    return 1;
}

QMCFlag QMCDisplay::OnKey(QMCKeyMessage& key) {
    if (m_EditFields.empty()) return QMCPanel::OnKey(key);  // NOLINT(bugprone-parent-virtual-call)
    if (IsAnyMediaPlaying() != 0) StopAllMedia(0);
    QMCEditFieldRec* field = FindField(m_FocusObject);
    if (field == nullptr) return QMCPanel::OnKey(key);  // NOLINT(bugprone-parent-virtual-call)
    QMCEditBox* box = field->box;
    const std::uint16_t code = key.m_KeyCode;
    if (code == 13 || code == 9) {
        if (key.m_KeyDown != 0) {
            box->MoveCaretToEnd();
            box->OnKillFocus();
            QMCEditFieldRec* next = StepField(field, 1);
            while (next != field && next->enabled == 0) next = StepField(next, 1);
            FocusField(*next);
        }
        return 1;
    }
    if (code == 8) {
        if (key.m_KeyDown != 0) return 1;
        std::int32_t caret = 0;
        std::int32_t anchor = 0;
        box->GetSelection(caret, anchor);
        if (caret != 0 || anchor != 0) return QMCPanel::OnKey(key);  // NOLINT(bugprone-parent-virtual-call)
        QMCEditFieldRec* prev = StepField(field, -1);
        if (prev != field && prev->flowsOn != 0 && prev->enabled != 0) {
            EnableEditField(box, 0, 1);
            FocusField(*prev);
        }
        return 1;
    }
    m_Typed = 1;
    QMCEditFieldRec* next = StepField(field, 1);
    // Fault mended: a control character that would overflow the field
    // wrapped into the next field with the last word, and was put there as
    // text; it is no text, and goes to the box, which drops it.
    if (key.m_Message == plat::WM_CHAR && !QMCEditBox::IsControlCharacter(code) && field->flowsOn != 0 &&
        next != field && next->enabled != 0 && box->WouldOverflow(static_cast<char>(code)) != 0)
        return WrapWord(*field, *next, static_cast<char>(code));
    return QMCPanel::OnKey(key);  // NOLINT(bugprone-parent-virtual-call)
}

void InstallDisplayPanel() {
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new (std::nothrow) QMCDisplay; });
}
