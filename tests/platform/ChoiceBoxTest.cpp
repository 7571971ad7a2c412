/*
 * Checks choice boxes in a headless run, where nothing is drawn: a shown box is recorded in the
 * dialog sink and takes its answer from a queue filled beforehand. Sink and queue are
 * process-wide, so the tests clear them before they begin.
 */
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvplat;

// Button 7 is neither the Enter nor the Escape choice, so an answer of 7 can come only from the
// queue.
ChoiceBox ThreeWay() {
    ChoiceBox box;
    box.caption = "Caption";
    box.text = "Line 1\nLine 2";
    box.buttons = {{1, "Yes"}, {7, "Maybe"}, {2, "No"}};
    box.enterId = 1;
    box.escapeId = 2;
    return box;
}

TEST(ChoiceBox, HeadlessBoxesAreRecordedAndAnsweredFromTheScript) {
    struct Case {
        const char* name;
        std::vector<int> queued;
        int expected;
    };
    const std::vector<Case> cases = {
        {"nothing queued: the Escape button", {}, 2},
        {"a queued button", {7}, 7},
        {"the close button", {kChoiceClosed}, kChoiceClosed},
        {"an answer that is no button of the box counts as Escape", {99}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDialogSink();
        ClearChoiceAnswers();
        for (int id : c.queued)
            QueueChoiceAnswer(id);
        EXPECT_EQ(ShowChoiceBox(ThreeWay()), c.expected);
        EXPECT_EQ(PendingChoiceAnswers(), 0u);
        const std::vector<DialogRecord> sink = GetDialogSink();
        ASSERT_EQ(sink.size(), 1u);
        EXPECT_EQ(sink[0].caption, "Caption");
        EXPECT_EQ(sink[0].text, "Line 1\nLine 2");
        EXPECT_EQ(sink[0].buttons, (std::vector<std::string>{"Yes", "Maybe", "No"}));
    }
}

TEST(ChoiceBox, AnswersAreTakenOnePerBoxInOrder) {
    ClearDialogSink();
    ClearChoiceAnswers();
    QueueChoiceAnswer(7);
    QueueChoiceAnswer(1);
    EXPECT_EQ(ShowChoiceBox(ThreeWay()), 7);
    // A plain message box takes no answer.
    EXPECT_EQ(ShowMessageBox("Note", "text", MB_KIND_INFO), 1);
    EXPECT_EQ(ShowChoiceBox(ThreeWay()), 1);
    // The queue is empty by now, so the Escape id 2 comes back.
    EXPECT_EQ(ShowChoiceBox(ThreeWay()), 2);
    EXPECT_EQ(GetDialogSink().size(), 4u);
    // Index 1 is the plain message box, which was recorded between the choice boxes without
    // buttons.
    EXPECT_TRUE(GetDialogSink()[1].buttons.empty());
}

}  // namespace

namespace {

TEST(ChoiceBox, ABoxOfMoreButtonsThanTheSystemHoldsIsNotShownAndAnswersAsEscape) {
    ClearDialogSink();
    ClearChoiceAnswers();
    ChoiceBox box = ThreeWay();
    // Stops at one button more than the limit. The added ids start at 3 + 10 = 13, so they do not
    // clash with 1, 2 and 7.
    while (box.buttons.size() <= kMaxChoiceButtons)
        box.buttons.push_back({int(box.buttons.size()) + 10, "More"});
    QueueChoiceAnswer(7);
    EXPECT_EQ(ShowChoiceBox(box), 2);
    EXPECT_EQ(PendingChoiceAnswers(), 1u) << "the answer is left for a box that is shown";
    ClearChoiceAnswers();
}

}  // namespace
