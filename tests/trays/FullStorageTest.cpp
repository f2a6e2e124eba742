// A storage with no room left, as the user meets it: the application starts and
// shows the trays, a new tray that cannot be saved leaves the layer in its place and
// says that the storage is full, and once room is made it is saved. Once on a real
// file system filled to its last byte (a small tmpfs, where mounting is allowed), and
// always through the database engine's own file layer with a full disk simulated.
#include <functional>

#include "TrayFixture.h"

#include "mvc/view/Ossel.h"
#include "mvc/view/popups/PopupRequest.h"
#include "platform/ui/TextInput.h"
#include "support/FullStorage.h"
#include "support/SmallDiskFirst.h"

namespace ossel::traytest {
namespace {

class FullStorageFlow : public TrayFixture {
 protected:
  using TrayFixture::TrayFixture;

  // Starts again on a full storage, then does what the user does.
  void runFlow(const std::function<void()>& makeFull, const std::function<void()>& makeRoom) {
    addTrayRow(3, "Groceries");
    stop();
    makeFull();
    start();
    ASSERT_FALSE(harness->ossel().hasFailed());
    openSlice(3);
    EXPECT_EQ(trayNames(), std::vector<std::string>{"Groceries"});
    closeLayers(0);

    openSlice(6);
    const auto placeholder = layers()[0]->trayDisplayList().front();
    ASSERT_TRUE(placeholder->textInput()->hasFocus());
    const double restingY = scene().listContainer()->y();
    stage().typeText("Homework\n");
    settle();
    EXPECT_DOUBLE_EQ(scene().listContainer()->y(), restingY);
    EXPECT_FALSE(placeholder->isSaved());
    const auto* popup = log.last(ModelEvents::POPUPEVENT_SHOW_POPUP);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(std::any_cast<const PopupRequest&>(popup->data).textureName, "Messages/message_storage_full");

    harness->back();
    harness->advanceSeconds(0.5);
    makeRoom();
    tapTray(*placeholder);
    doubleTapTray(*placeholder);
    ASSERT_TRUE(placeholder->textInput()->hasFocus());
    stage().typeText("Homework\n");
    settle();
    EXPECT_TRUE(placeholder->isSaved());
    EXPECT_EQ(trayList(6).size(), 1U);
  }
};

class SimulatedFullStorage : public FullStorageFlow {
 protected:
  test::FullStorageLayer storage;
};

TEST_F(SimulatedFullStorage, TheTraysShowAndANewTrayThatCannotBeSavedSaysTheStorageIsFull) {
  runFlow([this] { storage.setFull(true); }, [this] { storage.setFull(false); });
}

class FilledDisk : protected test::SmallDiskFirst, public FullStorageFlow {
 protected:
  FilledDisk() : FullStorageFlow(storageOnTheDisk()) {}
  void SetUp() override {
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    FullStorageFlow::SetUp();
  }
};

TEST_F(FilledDisk, TheTraysShowAndANewTrayThatCannotBeSavedSaysTheStorageIsFull) {
  runFlow([this] { smallDisk().fill(); }, [this] { smallDisk().free(); });
}

}  // namespace
}  // namespace ossel::traytest
