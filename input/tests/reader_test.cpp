// The binding reader driven through a fake device: plain bindings, compounds
// and their windows, stale reads, the queue, binding sets and unregistering.
#include "input/tests/fake_device.h"
#include "testing/recording_channel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace input_test;

constexpr char kRangeMessage[] =
    "Error en el rango de teclado; capado a peeeeloooo!!!!, revisaaaaarrr!!!";

class ReaderTest : public ::testing::Test {
protected:
  ReaderTest() : keys("Keys", {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}) {
    keys.SetInputReader(&reader);
    keys.Read(3000);  // the first read after registration is stale
  }

  RecordingAction* NewAction(const char* name) {
    actions.push_back(std::make_unique<RecordingAction>(name, &log));
    return actions.back().get();
  }
  int Reg(const char* name) const { return reader.GetRegCode(name); }
  struct Event {
    const char* name;
    int value;
    uint32_t time;
  };
  // Frames of 16 ms from `from` up to and including `to`, as the manager runs
  // them: the device reads (handing on the events stamped since the last
  // frame), then the reader retries its queue.
  void ReadUntil(uint32_t from, uint32_t to, const std::vector<Event>& events = {}) {
    for (uint32_t now = from; now <= to; now += 16) {
      keys.Read(now);
      for (const Event& e : events)
        if (e.time <= now && e.time > now - 16) keys.Send(e.name, e.value, e.time);
      reader.ProcessIncoming();
    }
  }

  V_InputReader reader;
  FakeDevice keys;
  std::vector<Firing> log;
  std::vector<std::unique_ptr<RecordingAction>> actions;
};

TEST_F(ReaderTest, PlainPressFiresAtOnceAndReleaseOnlyUpdatesTheState) {
  RecordingAction* jump = NewAction("Jump");
  const int reg = reader.RegisterInput(keys.GetProvider(), "A", jump, 7, 1);
  EXPECT_EQ(reg, 0);
  keys.Read(3016);
  keys.Send("A", 1, 3010);
  EXPECT_EQ(log, (std::vector<Firing>{{"Jump", "A", Seconds(3010, 3016), 1.0f, 7}}));
  EXPECT_FLOAT_EQ(log[0].time, 0.010f);  // since the frame's time base of 3000
  EXPECT_EQ(reader.GetValue(reg), 1.0f);
  EXPECT_EQ(reader.GetTimeHeld(reg), 6u);  // last read 3016 - press 3010

  keys.Send("A", 0, 3014);
  EXPECT_EQ(log.size(), 1u);  // no release procedure
  EXPECT_EQ(reader.GetValue(reg), 0.0f);
  EXPECT_EQ(reader.GetTimeHeld(reg), 0u);
}

struct CompoundCase {
  uint32_t delta;
  std::vector<Firing> expected;
};

class CompoundWindowTest : public ReaderTest,
                           public ::testing::WithParamInterface<CompoundCase> {};

// A at 3010 and B delta ms later, both pressed; A and B have procedures of
// their own and the compound of the two presses has a window of 100 ms.
TEST_P(CompoundWindowTest, PairsWithinTheWindowAndTestsAfterIt) {
  const CompoundCase& c = GetParam();
  reader.RegisterInput(keys.GetProvider(), "A", NewAction("ActA"), 1, 1);
  reader.RegisterInput(keys.GetProvider(), "B", NewAction("ActB"), 2, 1);
  reader.BindCompoundPair(keys.GetProvider(), "A", "B", NewAction("Both"), 3, 1, 1, 100);

  ReadUntil(3016, 3016);
  keys.Send("A", 1, 3010);
  EXPECT_TRUE(log.empty());  // A waits for its partner
  ReadUntil(3032, 3600, {{"B", 1, 3010 + c.delta}});
  EXPECT_EQ(log, c.expected);
  EXPECT_EQ(reader.Queue().nelements, 0u);
  EXPECT_EQ(reader.GetValue(Reg("A")), 1.0f);
  EXPECT_EQ(reader.GetValue(Reg("B")), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Deltas, CompoundWindowTest,
    ::testing::Values(
        // One compound at the mean time of the two, neither own procedure.
        CompoundCase{60, {{"Both", "Compound", Seconds(3040, 3080), 1.0f, 3}}},
        // Exactly the window still pairs.
        CompoundCase{100, {{"Both", "Compound", Seconds(3060, 3112), 1.0f, 3}}},
        // Too far apart: A tests once the device was read at 3110 or later,
        // B (read at 3160) once it was read at 3260 or later (at 3272).
        CompoundCase{150,
                     {{"ActA", "Test", Seconds(3010, 3112), 1.0f, 1},
                      {"ActB", "Test", Seconds(3160, 3272), 1.0f, 2}}}));

TEST_F(ReaderTest, ReadsAfterTwoSecondsWithoutAReadAreDropped) {
  struct Case {
    uint32_t gap;
    size_t fired;
  } cases[] = {{1999, 1}, {2000, 0}};
  reader.RegisterInput(keys.GetProvider(), "A", NewAction("Jump"), 0, 1);
  uint32_t now = 3000;
  for (const Case& c : cases) {
    log.clear();
    now += c.gap;
    keys.Read(now);
    EXPECT_EQ(reader.Stale(), c.fired == 0) << c.gap;
    keys.Send("A", 1, now - 1);
    keys.Send("A", 0, now - 1);
    EXPECT_EQ(log.size(), c.fired) << c.gap;
  }
}

TEST_F(ReaderTest, RegistrationCodesOutsideTheSetGiveTheRangeMessage) {
  velto::testing::CapturedMessages messages;
  reader.RegisterInput(keys.GetProvider(), "A", NewAction("Jump"), 0, 1);
  keys.Read(3016);
  for (int reg : {-1, 1, 1000}) {
    reader.SetState(reg, 1, 3010);
    EXPECT_EQ(messages.Take(), kRangeMessage) << reg;
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(reader.GetRegCode(nullptr), -1);
  keys.LaunchBinding("Z");  // not registered: reg -1
  EXPECT_EQ(messages.Take(), kRangeMessage);
}

// The press waits for its compound window; the release, which has no
// compound, arrives meanwhile. It must wait behind the press, or the press
// firing later leaves the input held for ever.
TEST_F(ReaderTest, ReleaseWaitsBehindItsInputsQueuedPress) {
  RecordingAction* a = NewAction("ActA");
  reader.RegisterInput(keys.GetProvider(), "A", a, 0, 1);
  reader.RegisterInput(keys.GetProvider(), "A", a, 0, 0);
  reader.BindCompoundPair(keys.GetProvider(), "A", "B", NewAction("Both"), 0, 1, 1, 100);
  ReadUntil(3016, 3048, {{"A", 1, 3010}, {"A", 0, 3040}});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(reader.Queue().nelements, 2u);
  ReadUntil(3064, 3200);
  EXPECT_EQ(log, (std::vector<Firing>{{"ActA", "Test", Seconds(3010, 3112), 1.0f, 0},
                                      {"ActA", "A", Seconds(3040, 3112), 0.0f, 0}}));
  EXPECT_EQ(reader.GetValue(Reg("A")), 0.0f);
  EXPECT_EQ(reader.GetTimeHeld(Reg("A")), 0u);
}

TEST_F(ReaderTest, QueuedPartnerIsTakenWithoutDisturbingOtherQueuedEvents) {
  reader.BindCompoundPair(keys.GetProvider(), "A", "B", NewAction("AB"), 0, 1, 1, 100);
  reader.BindCompoundPair(keys.GetProvider(), "C", "D", NewAction("CD"), 0, 1, 1, 100);
  keys.Read(3016);
  keys.Send("A", 1, 3001);
  keys.Send("C", 1, 3002);
  keys.Send("B", 1, 3003);
  EXPECT_EQ(log, (std::vector<Firing>{{"AB", "Compound", Seconds(3002, 3016), 1.0f, 0}}));
  ASSERT_EQ(reader.Queue().nelements, 1u);
  EXPECT_EQ(reader.Queue()[0]->regCode, Reg("C"));
  keys.Send("D", 1, 3005);
  EXPECT_EQ(log.back(), (Firing{"CD", "Compound", Seconds(3003, 3016), 1.0f, 0}));
  EXPECT_EQ(reader.Queue().nelements, 0u);
}

TEST_F(ReaderTest, SwitchingToTheCurrentSetReleasesNothingButEmptiesTheQueue) {
  reader.RegisterInput(keys.GetProvider(), "A", NewAction("Jump"), 0, 0);
  reader.BindCompoundPair(keys.GetProvider(), "B", "C", NewAction("BC"), 0, 1, 1, 100);
  keys.Read(3016);
  keys.Send("A", 1, 3010);
  keys.Send("B", 1, 3011);
  EXPECT_TRUE(reader.SetBindingSet("Default"));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(reader.Queue().nelements, 0u);
  EXPECT_EQ(reader.GetValue(Reg("A")), 1.0f);
  EXPECT_FALSE(reader.SetBindingSet("Missing"));
  EXPECT_STREQ(reader.GetBindingSetName(), "Default");
}

TEST_F(ReaderTest, SwitchingToAnotherSetReleasesHeldInputsAtTheLatestRead) {
  RecordingAction* jump = NewAction("Jump");
  reader.RegisterInput(keys.GetProvider(), "A", jump, 4, 0);
  reader.RegisterInput(keys.GetProvider(), "A", jump, 5, 1);
  // B's release waits for a compound with C, which never comes: its window
  // is still open at the switch, and the release must be delivered anyway.
  RecordingAction* fire = NewAction("Fire");
  reader.RegisterInput(keys.GetProvider(), "B", fire, 6, 0);
  reader.BindCompoundPair(keys.GetProvider(), "B", "C", NewAction("BC"), 0, 0, 1, 100);
  keys.Read(3016);
  keys.Send("A", 1, 3010);
  keys.Send("B", 1, 3011);  // no press compounds on B: at once (no procedure)
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(reader.AddBindingSet("Menu"));
  EXPECT_FALSE(reader.AddBindingSet("Menu"));
  EXPECT_TRUE(reader.SetBindingSet("Menu"));
  EXPECT_EQ(log, (std::vector<Firing>{{"Jump", "A", Seconds(3010, 3016), 1.0f, 5},
                                      {"Jump", "A", Seconds(3016, 3016), 0.0f, 4},
                                      {"Fire", "B", Seconds(3016, 3016), 0.0f, 6}}));
  EXPECT_STREQ(reader.GetBindingSetName(), "Menu");
  EXPECT_EQ(reader.GetRegCode("A"), -1);
  EXPECT_TRUE(reader.SetBindingSet("Default"));
  EXPECT_EQ(reader.GetValue(Reg("A")), 0.0f);
  EXPECT_EQ(reader.GetValue(Reg("B")), 0.0f);
}

TEST_F(ReaderTest, UnregisteringWithCompoundsClearsBothSidesAndRenumbers) {
  reader.RegisterInput(keys.GetProvider(), "D", NewAction("Other"), 0, 1);  // reg 0
  reader.BindCompoundPair(keys.GetProvider(), "A", "B", NewAction("AB"), 0, 1, 1, 100);
  reader.BindCompoundPair(keys.GetProvider(), "C", "B", NewAction("CB"), 0, 1, 1, 100);
  ASSERT_EQ(Reg("A"), 1);
  ASSERT_EQ(Reg("B"), 2);
  ASSERT_EQ(Reg("C"), 3);
  keys.Read(3016);
  keys.Send("C", 1, 3010);  // queued, waiting for B
  ASSERT_EQ(reader.Queue().nelements, 1u);

  EXPECT_TRUE(reader.UnregisterInput("A", 1, 1));
  EXPECT_FALSE(reader.UnregisterInput("A", 1, 1));
  EXPECT_EQ(Reg("A"), -1);  // emptied and removed
  EXPECT_EQ(Reg("B"), 1);
  EXPECT_EQ(Reg("C"), 2);
  EXPECT_EQ(reader.FindCompoundByName(Reg("B"), "A", 1), -1);  // the mirror went too
  InputBindingSet& set = *reader.CurrentSet();
  for (uint32_t i = 0; i < set.nelements; ++i) EXPECT_EQ(set[i]->regCode, static_cast<int>(i));
  EXPECT_EQ(reader.FindCompound(Reg("C"), Reg("B"), 1), 0);
  EXPECT_EQ(reader.FindCompound(Reg("B"), Reg("C"), 1), 0);
  ASSERT_EQ(reader.Queue().nelements, 1u);
  EXPECT_EQ(reader.Queue()[0]->regCode, Reg("C"));

  keys.Send("B", 1, 3020);
  EXPECT_EQ(log, (std::vector<Firing>{{"CB", "Compound", Seconds(3015, 3016), 1.0f, 0}}));
}

TEST_F(ReaderTest, UnregisteringStopsAtACompoundWhosePartnerIsGone) {
  const int a = reader.RegisterInput(keys.GetProvider(), "A", NewAction("Jump"), 0, 1);
  reader.GetOrAddCompound(a, 7, "Ghost", 1)->onPartnerPress.action = NewAction("G");
  EXPECT_TRUE(reader.UnregisterInput("A", 1, 1));
  EXPECT_EQ(Reg("A"), -1);
}

TEST_F(ReaderTest, ForgetActionClearsEveryProcedureInEverySet) {
  RecordingAction* jump = NewAction("Jump");
  reader.RegisterInput(keys.GetProvider(), "A", jump, 0, 1);
  reader.BindCompoundPair(keys.GetProvider(), "B", "C", jump, 0, 1, 1, 100);
  reader.ForgetAction(jump);
  EXPECT_FALSE(reader.HasAction("A", 1));
  keys.Read(3016);
  keys.Send("A", 1, 3001);
  keys.Send("B", 1, 3002);
  keys.Send("C", 1, 3003);
  ReadUntil(3032, 3300);
  EXPECT_TRUE(log.empty());
}

TEST_F(ReaderTest, BindingAnUnregisteredPartnerWarns) {
  velto::testing::CapturedMessages messages;
  reader.Bind2(keys.GetProvider(), "A", "Q", NewAction("AQ"), 0, 1, 1, 100);
  EXPECT_EQ(messages.Take(),
            "V_InputReader::Bind2: WARNING!!! No provider has registered input: Q, Assuming it "
            "is Keys\n");
  reader.Bind2(keys.GetProvider(), "A", "Q", NewAction("AQ2"), 0, 1, 0, 50);
  EXPECT_EQ(messages.Take(), "");
  const int index = reader.FindCompoundByName(Reg("A"), "Q", 1);
  ASSERT_EQ(index, 0);
  const CompoundBinding* c = reader.CurrentSet()->operator[](Reg("A"))->pressCompounds[0];
  EXPECT_EQ(c->onPartnerRelease.window, 50u);
  EXPECT_EQ(c->onPartnerPress.window, 100u);
  // Q's list has no mirror entry: A's side is cleared, the result is false.
  EXPECT_FALSE(reader.UnbindCompound("A", "Q", 1, 1));
  EXPECT_EQ(c->onPartnerPress.action, nullptr);
  EXPECT_FALSE(reader.UnbindCompound("A", "Nothing", 1, 1));
}

TEST(TimeTest, DistancesAndWindowsAcrossTheWrap) {
  struct Case {
    uint32_t a, b, distance;
  } cases[] = {{1, 0xFFFFFFFFu, 2}, {0, 0, 0}, {5, 3, 2}, {3, 5, 2},
               {0x80000000u, 0, 0x80000000u}, {0xFFFFFF00u, 0x40, 0x140}};
  for (const Case& c : cases) EXPECT_EQ(TimeDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
  EXPECT_TRUE(WithinWindow(0xFFFFFFF0u, 0x10, 0x20));
  EXPECT_FALSE(WithinWindow(0xFFFFFFF0u, 0x10, 0x1F));
}

TEST_F(ReaderTest, SecondsAndCompoundTimesAcrossTheWrap) {
  std::vector<Firing> local;
  RecordingAction ab("AB", &local);
  reader.BindCompoundPair(keys.GetProvider(), "A", "B", &ab, 0, 1, 1, 400);
  keys.Read(0xFFFFFE00u);
  keys.Read(0x50);  // within 2000 ms across the wrap: not stale; base 0x40
  EXPECT_FLOAT_EQ(reader.ToSeconds(0x44), 0.004f);
  EXPECT_FLOAT_EQ(reader.ToSeconds(0xFFFFFFF0u), -0.080f);  // before the base, not ~4.3e6
  keys.Send("A", 1, 0xFFFFFF00u);
  keys.Send("B", 1, 0x40);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].key, "Compound");
  EXPECT_FLOAT_EQ(local[0].time, -0.160f);  // the mean 0xFFFFFFA0 is 160 ms before the base
}

TEST(StrDupTest, CopiesWithMalloc) {
  char* copy = InputStrDup("Space");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "Space");
  free(copy);
  EXPECT_EQ(InputStrDup(nullptr), nullptr);
}

}  // namespace

namespace {

TEST(ReaderDeathTest, QueriesOutsideTheSetAreCallerErrors) {
  V_InputReader reader;
  EXPECT_DEATH(reader.GetValue(0),
               "Assertion failed: \\(0 <= reg_code\\) && \\(reg_code < "
               "\\(int\\)current_bindings->nelements\\)");
  EXPECT_DEATH(reader.TestState(-1, 0), "Assertion failed: \\(0 <= reg_code\\)");
  EXPECT_EQ(reader.GetTimeHeld(-1), 0u);  // this one answers 0
}

}  // namespace
