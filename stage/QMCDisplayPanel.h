// QMCDisplay (keyword Display): the sprite panel the title's screens stand
// on. Its record carries, after the panel's own, a definition text (a
// 32-bit length and its bytes) that the title's panels read. It adds a
// dimming overlay tiled from the bitmap resource "IDB_DITHER_PATTERN",
// closes the topmost popup when the user clicks outside it, passes clicks
// on transparent pixels of its backdrop (its first object) to the page
// below, can hold back its sprite repaints (DeferUpdate), and fires
// on_load when created and on_panelclose when it closes. It plays the
// sound of a GoTo's arrival once through its on_open actions, and chains
// edit fields: Tab and Enter move to the next enabled field, Backspace at
// the start of a field goes back into a field whose text flows on, and a
// word typed past the end of a flowing field wraps into the next one.
#pragma once

#include <cstdint>
#include <vector>

#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCPanelTextSource.h"
#include "stage/QMCSpritePanel.h"

class QMCEditBox;

class QMCDisplay : public QMCSpritePanel, public QMCPanelTextSource {
public:
    QMCDisplay() = default;
    ~QMCDisplay() override;

    QMCFlag Create() override;
    QMCFlag Destroy() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    QMCFlag DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag flag) override;
    QMCFlag DrawOverlay(QMCCanvas* canvas, const QMCRect& rect) override;
    QMCFlag OnMouseDown(QMCPoint& point) override;
    QMCFlag OnClick(QMCPoint& point) override;
    QMCFlag RepaintDirty() override;
    void OnClosing() override;
    QMCFlag OnOpen() override;
    QMCFlag OnKey(QMCKeyMessage& key) override;
    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;

    // The edit-field chain, in the order fields were added. A flowing
    // field's text continues in the next field.
    QMCFlag AddEditField(QMCEditBox* box, QMCFlag flowsOn);
    void EnableEditField(QMCEditBox* box, QMCFlag enable, QMCFlag redraw);
    // Cyclic; null for a box not in the chain.
    QMCEditBox* NextEditField(QMCEditBox* box);
    QMCEditBox* PrevEditField(QMCEditBox* box);
    // Both 0 for a box not in the chain.
    QMCFlag FlowsOn(QMCEditBox* box);
    QMCFlag IsFieldEnabled(QMCEditBox* box);
    // Puts the sound into the first on_open handler's actions until it has
    // played; 0 when it cannot be set up or there is no on_open handler.
    QMCFlag PlayArrivalSound(const QMCString& name);
    // The arrival sound waiting in the on_open actions; null when none.
    QMCActionBase* GetArrivalSound() const { return m_OpenSound; }

    // A click fell on another panel while this panel is the first of the
    // topmost page: 0 when this panel used the click up, 1 to let the
    // other panel go on with it.
    virtual QMCFlag OnClickOutside() { return 1; }
    // Derived panels answer 0 to keep clicks from the pages below.
    virtual QMCFlag AllowsClicksBelow() { return 1; }
    // 1 for the two sides of a postcard, whose held input keeps presses on
    // other panels from going anywhere.
    virtual QMCFlag IsPostcardPanel() const { return 0; }
    // Whether the panel holds the mouse (held input and a typed key).
    virtual QMCFlag HoldsInput() { return m_InputHeld != 0 && m_Typed != 0 ? 1 : 0; }

    // The definition text; empty when the record has none.
    const QMCString& GetDefinitionText() const { return m_DefinitionText; }
    // The text the panel shows: its paragraph texts in object order, one
    // carriage return between them; the definition text when it has none.
    QMCString GetPanelText() override;
    void SetNoRepaint(std::int16_t value) { m_NoRepaint = value != 0 ? 1 : 0; }
    QMCFlag GetNoRepaint() const { return m_NoRepaint; }
    void SetDimmed(QMCFlag on) { m_Dimmed = on; }
    void SetShowUnderlay(QMCFlag on) { m_ShowUnderlay = on; }
    void SetInputHeld(QMCFlag on) { m_InputHeld = on; }
    void SetTyped(QMCFlag on) { m_Typed = on; }

protected:
    struct QMCEditFieldRec {
        QMCEditBox* box;  // not owned
        QMCFlag flowsOn;
        QMCFlag enabled;
    };
    QMCEditFieldRec* FindField(QMCDisplayObject* box);
    // Neighbouring record in the chain, cyclic; null for a record not in it.
    QMCEditFieldRec* StepField(QMCEditFieldRec* field, std::int32_t step);
    // Gives the field the panel's focus, enabled.
    void FocusField(QMCEditFieldRec& field);
    // The character reached a full flowing field: its last word and the
    // character go to the next field. The key is consumed either way.
    QMCFlag WrapWord(QMCEditFieldRec& field, QMCEditFieldRec& next, char character);
    // The action list of the first on_open handler; null when none.
    QMCObList* OnOpenActions();
    // Takes the arrival sound out of the on_open actions (which own it).
    void DropArrivalSound();

    QMCFlag m_InputHeld = 0;
    QMCFlag m_Typed = 0;
    QMCString m_DefinitionText;
    QMCFlag m_Dimmed = 0;
    QMCDibSection m_Bitmap;
    QMCFlag m_ShowUnderlay = 1;
    QMCFlag m_NoRepaint = 0;
    QMCFlag m_Creating = 0;
    std::vector<QMCEditFieldRec> m_EditFields;
    // Owned by the on_open actions while there; only this panel removes it.
    QMCActionBase* m_OpenSound = nullptr;
};

// Registers the display panel with the panel factory.
void InstallDisplayPanel();
