#include "title/screens/QMCTitleClasses.h"

#include "title/data/QMCOptionPanel.h"
#include "title/data/QMCUserData.h"
#include "title/screens/QMCFacts.h"
#include "title/screens/QMCFlyTheFlag.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCLogBook.h"
#include "title/screens/QMCLoginPanel.h"
#include "title/screens/QMCMediaControls.h"
#include "title/screens/QMCMovieControl.h"
#include "title/screens/QMCNavControlAction.h"
#include "title/screens/QMCNavSoundAction.h"
#include "title/screens/QMCNonEditBox.h"
#include "title/screens/QMCOptionAction.h"
#include "title/screens/QMCPlaces.h"
#include "title/screens/QMCPostcards.h"
#include "title/screens/QMCRandomMediaActions.h"
#include "title/screens/QMCSmallTitleActions.h"
#include "title/screens/QMCStickers.h"
#include "title/screens/QMCTitlePage.h"
#include "title/screens/QMCTitlePanels.h"
#include "title/screens/QMCTransSpritePanel.h"
#include "title/screens/QMCTrekActions.h"
#include "title/screens/QMCWorldMap.h"

void RegisterTitleClasses() {
    // Display objects: the hotspots and help objects (over the stage's
    // scroll bar), media controls and text boxes.
    RegisterTitleDisplayObjects();
    RegisterMediaControls();
    RegisterMovieControls();
    RegisterNonEditBoxes();
    // The named lists of users and of printable pictures.
    RegisterUserDataSources();
    // Actions and the screens that bring their own classes.
    RegisterOptionAction();
    RegisterRandomMediaActions();
    RegisterSmallTitleActions();
    RegisterNavSoundAction();
    RegisterPlacesScreens();
    RegisterNavControlAction();
    RegisterWorldMapClasses();
    RegisterQuizScreens();
    RegisterTrekClasses();
    RegisterFactsScreens();
    // The page object with its links record, and the pop-up pages that take
    // the place of the stage's.
    RegisterTitlePageClass();
    RegisterTitlePopupPages();
    // The panels.
    RegisterOptionPanel();
    RegisterLoginPanel();
    RegisterPostcardScreens();
    RegisterTitlePanels();
    RegisterStickerScreens();
    RegisterTransSpritePanel();
    RegisterLogBookPanel();
}
