#include "tools/lib/SamplePageData.h"

namespace pwtools {

void BuildSamplePageData(PageDataWriter& w) {
    w.version.description1 = "Sample world atlas";
    w.version.description2 = "Page data";
    w.titleName = w.AddString("PW32 World Atlas");
    w.titleText1 = w.AddString("Explore the world");
    w.titleText2 = w.AddString("Sample title");
    w.size = QMCSize(640, 480);
    w.colour = QMCColour(0, 0, 128);
    w.startPageIds = {1};

    TemplateRecord base;
    base.pageType = KwPage::BASE_PAGE;
    base.id = 1;
    base.size = QMCSize(640, 480);
    base.edgeValue = 4;
    base.panelIds = {1, 2};
    PanelRecord display;
    display.type = KwPanel::Display;
    display.id = 1;
    display.colour = QMCColour(0, 0, 128);
    display.size = QMCSize(640, 440);
    PanelRecord nav;
    nav.type = KwPanel::NavPanel;
    nav.id = 2;
    nav.valueFlag = 1;
    nav.value = 1;
    nav.colour = QMCColour(192, 192, 192);
    nav.size = QMCSize(640, 40);
    nav.position = QMCPoint(0, 440);
    base.panels = {display, nav};
    base.handlers = {HandlerRecord{KwEvt::on_open, {}}};
    w.templates.push_back(base);

    TemplateRecord popup;
    popup.pageType = KwPage::POPUP_PAGE;
    popup.id = 2;
    popup.anchorFlag = 1;
    popup.anchorTemplateId = 1;
    popup.anchorPanelId = 1;
    popup.size = QMCSize(320, 240);
    popup.positionFlag = 1;
    popup.position = QMCPoint(160, 120);
    popup.singleInstance = 1;
    popup.panelIds = {1};
    PanelRecord popupPanel;
    popupPanel.type = KwPanel::TransparentPanel;
    popupPanel.id = 1;
    popupPanel.size = QMCSize(320, 240);
    popup.panels = {popupPanel};
    w.templates.push_back(popup);

    w.globalHandlers = {HandlerRecord{KwEvt::on_activateapp, {}}, HandlerRecord{KwEvt::on_deactivateapp, {}}};
}

bool WriteSamplePageData(const std::string& path) {
    PageDataWriter writer;
    BuildSamplePageData(writer);
    return writer.Write(path);
}

}  // namespace pwtools
