/*
 * Serializes the trek page records into a QMCOutArchive. Each write starts with the display
 * object's common record, then adds that kind's fields in a fixed order. The factory functions
 * move a record into a lambda and pair it with its object or action type, so the bytes are written
 * only when the page data is serialized.
 */
#include "tools/lib/TrekRecords.h"

#include <utility>

namespace pwtools {

void WriteTrekClue(QMCOutArchive& out, const TrekClueRecord& r) {
    WriteDisplayObject(out, r.common);
    // Writes all four picture indexes with no count in front, so a reader must expect exactly
    // four.
    for (std::uint32_t picture : r.pictures) out.WriteUInt32(picture);
}

void WriteTrekAnswer(QMCOutArchive& out, const TrekAnswerRecord& r) {
    WriteDisplayObject(out, r.common);
    for (std::uint32_t picture : r.pictures) out.WriteUInt32(picture);
    out.WriteInt32(r.answerNumber);
    // The answer number goes before the next page, the order the struct declares them.
    out.WriteUInt32(r.nextPage);
}

PanelObjectRecord TrekClueObject(TrekClueRecord record) {
    // The lambda owns the moved record, so the caller's copy may go away before the page data is
    // written.
    return {KwObj::TrekClue, [record = std::move(record)](QMCOutArchive& out) { WriteTrekClue(out, record); }};
}

PanelObjectRecord TrekAnswerObject(TrekAnswerRecord record) {
    return {KwObj::TrekAnswer, [record = std::move(record)](QMCOutArchive& out) { WriteTrekAnswer(out, record); }};
}

PanelObjectRecord TrekHotspotObject(TrekHotspotRecord record) {
    return {KwObj::TrekHotspot, [record = std::move(record)](QMCOutArchive& out) {
                WriteDisplayObject(out, record.common);
                out.WriteInt32(record.highlight);
                out.WriteInt32(record.value);
                out.WriteInt32(record.trekNumber);
            }};
}

ActionRecord SetTrekSkillRecord(std::int32_t skill) {
    // The skill is written as given, with no check against its range.
    return {KwAct::SetTrekSkill, [skill](QMCOutArchive& out) { out.WriteInt32(skill); }};
}

ActionRecord OpenTrekPopupRecord(std::int32_t kind) {
    return {KwAct::OpenTrekPopup, [kind](QMCOutArchive& out) { out.WriteInt32(kind); }};
}

}  // namespace pwtools
