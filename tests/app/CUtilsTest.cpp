/*
 * Checks the shared helper functions: typed values in the preference store, action timers, the
 * game clock, string and list handling, weighted choice, object tree walks, geometry and a network
 * probe. Tests that need the engine use a fixture whose wall clock is a plain variable, so time
 * passes only when a test assigns it. Helpers without engine state are tested without the fixture,
 * mostly as tables of input and expected result. The clock test puts the real clock back and
 * changes the process's time zone for a moment. The network tests run a loopback server on the
 * test's own thread, taking turns with the engine's frames.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <list>
#include <optional>
#include <string>

#include "app/CUtils.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/PrefStore.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"

namespace {

// A manual wall clock the test moves by hand.
class CUtilsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The lambda reads the member at each call, so assigning to it moves the clock at once. It
        // holds a pointer to the fixture, which is why TearDown has to remove it.
        Time::SetWallClock([this] { return now; });
    }
    void TearDown() override {
        Time::SetWallClock(nullptr);
        EngineFixture::TearDown();
    }
    double now = 1.7e9;
};

// Seconds since 1970 on the local wall clock, as the system reports it right now.
double SystemLocalNow() {
    // Adds the zone's offset east of UTC to the UTC time, so at UTC+2 the result is 7200 larger.
    // The fraction comes from the original time point, as time_t may hold whole seconds only.
    auto wall = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&t, &local);
    return std::chrono::duration<double>(wall.time_since_epoch()).count() + double(local.tm_gmtoff);
}

long CurrentZoneOffset() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

}  // namespace

// --- Value forms of the store ---

TEST_F(CUtilsTest, BoolReadsTrueOnlyForTheStoredOne) {
    // A stored 2 reads as false even with a default of true: the default stands in only for a
    // missing key, not for an odd value.
    PrefStore::SetInt("two", 2);
    PrefStore::SetBool("yes", true);
    PrefStore::SetBool("no", false);
    EXPECT_FALSE(PrefStore::GetBool("two", true));
    EXPECT_TRUE(PrefStore::GetBool("yes", false));
    EXPECT_FALSE(PrefStore::GetBool("no", true));
    EXPECT_TRUE(PrefStore::GetBool("absent", true));
    EXPECT_FALSE(PrefStore::GetBool("absent", false));
}

TEST_F(CUtilsTest, DoubleReadsBackExactlyAndBadTextReadsAsTheDefault) {
    PrefStore::SetDouble("d", 0.1);
    EXPECT_EQ(PrefStore::GetDouble("d"), 0.1);
    // This sum uses the full precision of a double, so a text form with too few digits would not
    // read back equal.
    PrefStore::SetDouble("big", 1.7e9 + 0.123456789);
    EXPECT_EQ(PrefStore::GetDouble("big"), 1.7e9 + 0.123456789);
    EXPECT_EQ(PrefStore::GetDouble("absent", 2.5), 2.5);

    PrefStore::SetPlainString("empty", "");
    // Empty text is a special case that reads as 0, while text that cannot be parsed gives the
    // default. GetLong differs: there empty text gives the default too.
    EXPECT_EQ(PrefStore::GetDouble("empty", 7.0), 0.0);
    PrefStore::SetPlainString("comma", "0,5");  // written under a comma number format
    EXPECT_EQ(PrefStore::GetDouble("comma", 7.0), 7.0);
    PrefStore::SetPlainString("junk", "abc");
    EXPECT_EQ(PrefStore::GetDouble("junk", 7.0), 7.0);
}

TEST_F(CUtilsTest, LongReadsBackAndNonDecimalTextReadsAsTheDefault) {
    // The lowest value has no positive counterpart, so a parser that reads the digits first and
    // then negates would overflow on it.
    PrefStore::SetLong("l", INT64_MIN);
    EXPECT_EQ(PrefStore::GetLong("l"), INT64_MIN);
    EXPECT_EQ(PrefStore::GetLong("absent", 42), 42);
    // Covers empty text, trailing characters, a fraction and a number beyond the 64-bit range.
    // None of them may be read in part, such as 12 from "12x".
    for (const char* bad : {"", "12x", "1.5", "99999999999999999999"}) {
        PrefStore::SetString("bad", bad);
        EXPECT_EQ(PrefStore::GetLong("bad", 42), 42) << bad;
    }
}

// --- Action timers ---

TEST_F(CUtilsTest, ActionNeverStampedBecomesAvailableAfterWholeSeconds) {
    // With false as the last argument the question itself stamps an unknown action with the
    // current time, so the waiting period starts at the first time of asking.
    EXPECT_FALSE(CUtils::IsActionAvailable("gift", 60, false));
    EXPECT_TRUE(PrefStore::HasKey("gift_time"));
    EXPECT_EQ(CUtils::GetActionTime("gift"), now);
    const double stamp = now;

    // The limit is inclusive and nothing is rounded up: 59.9 seconds is still too early, exactly
    // 60 is enough.
    now = stamp + 59.9;
    EXPECT_FALSE(CUtils::IsActionAvailable("gift", 60, false));
    // Neighbouring doubles near 1.7e9 lie about 2.4e-7 apart, so the difference cannot be expected
    // to be exactly 59.9.
    EXPECT_NEAR(CUtils::GetActionDeltaTime("gift"), 59.9, 1e-6);
    now = stamp + 60;
    EXPECT_TRUE(CUtils::IsActionAvailable("gift", 60, false));
    EXPECT_EQ(CUtils::GetActionTime("gift"), stamp);  // asking never restamps
}

TEST_F(CUtilsTest, ActionAvailableFirstTimeStaysAvailableUntilStamped) {
    // With true the question leaves no stamp behind, so asking again gives the same answer. The 60
    // seconds start only with SetActionTime.
    EXPECT_TRUE(CUtils::IsActionAvailable("ad", 60, true));
    EXPECT_TRUE(CUtils::IsActionAvailable("ad", 60, true));
    EXPECT_FALSE(PrefStore::HasKey("ad_time"));
    EXPECT_EQ(CUtils::GetActionDeltaTime("ad"), 0.0);

    CUtils::SetActionTime("ad");
    EXPECT_FALSE(CUtils::IsActionAvailable("ad", 60, true));
}

// --- Clock ---

TEST(CUtilsClockTest, StartsAtLocalTimeAndIgnoresAZoneChangeDuringTheRun) {
    Time::SetWallClock(nullptr);
    // Taken before the first reading, so the steady interval measured later encloses both readings
    // and can serve as an upper bound for their difference.
    const auto steadyStart = std::chrono::steady_clock::now();
    const double first = CUtils::GetCurrentTime();
    EXPECT_NEAR(first, SystemLocalNow(), 2.0);

    // Move the local clock by five hours: back when we are not already five hours behind.
    const char* old = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    const long before = CurrentZoneOffset();
    // POSIX zone strings count hours west of UTC as positive, so "XST+5" means an offset of -18000
    // seconds and "XST-5" one of +18000. The choice makes sure that the new offset differs from
    // the old one.
    setenv("TZ", before == -5 * 3600 ? "XST-5" : "XST+5", 1);
    // localtime_r is not required to look at TZ again by itself, so tzset makes the change take
    // effect.
    tzset();
    const long after = CurrentZoneOffset();

    const double second = CUtils::GetCurrentTime();
    const double steadyElapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - steadyStart).count();
    const double localNow = SystemLocalNow();

    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    // The zone is restored before the assertions, because a failing ASSERT leaves the test at once
    // and later tests would run in the wrong zone.
    tzset();

    ASSERT_NE(before, after);  // the local clock really moved
    EXPECT_GT(std::abs(localNow - second), 3600.0);
    // The game's clock went on at the monotonic clock's pace: no hours jumped with the zone. (A
    // local time in seconds since 1970 is a large double: its last digits are rounded.)
    EXPECT_GE(second - first, 0.0);
    EXPECT_LE(second - first, steadyElapsed + 0.001);
    // The two clocks are read one after the other, so 50 milliseconds are allowed for the time
    // between the calls.
    EXPECT_NEAR(CUtils::GetCurrentTimeInMills(), CUtils::GetCurrentTime() * 1000, 50);
}

// --- Strings and lists ---

TEST(CUtilsStringsTest, SeparateLinesSplitsEveryKindOfLineBreakAndKeepsEmptyLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A text with n breaks gives n + 1 lines, and "\r\n" counts as one break. So "\r\r\n" is a
    // lone "\r" followed by a pair: two breaks, three empty lines.
    const Case cases[] = {
        {"a\r\nb\rc\n", {"a", "b", "c", ""}},
        {"", {""}},
        {"one", {"one"}},
        {"\n\n", {"", "", ""}},
        {"x\r\n\r\ny", {"x", "", "y"}},
        {"\r\r\n", {"", "", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(CUtils::SeparateLines(c.text), c.lines) << c.text;
}

TEST(CUtilsStringsTest, SplitAndRunsDropTheSeparatorsAndNeverMakeEmptyGroups) {
    using Groups = std::vector<std::vector<int>>;
    auto isZero = [](int v) { return v == 0; };
    // The two zeros in a row and the one at the end open no group of their own, which leaves {1}
    // and {2, 3}.
    EXPECT_EQ(CUtils::Split(std::vector<int>{1, 0, 0, 2, 3, 0}, isZero), (Groups{{1}, {2, 3}}));
    EXPECT_EQ(CUtils::Split(std::vector<int>{0, 0}, isZero), Groups{});
    EXPECT_EQ(CUtils::Split(std::vector<int>{}, isZero), Groups{});
    EXPECT_EQ(CUtils::Split(std::vector<int>{4, 5}, isZero), (Groups{{4, 5}}));

    auto positive = [](int v) { return v > 0; };
    // Here the predicate marks the elements to keep, whereas for Split it marks those to drop.
    EXPECT_EQ(CUtils::GetArrList(std::vector<int>{1, 2, -1, 3, 0, 0, 4}, positive),
              (Groups{{1, 2}, {3}, {4}}));
}

TEST(CUtilsStringsTest, JoinAndParseLists) {
    EXPECT_EQ(CUtils::BuildStringFromCollection(std::vector<int>{1, 2, 3}, ','), "1,2,3");
    // An empty element keeps its place between two separators, so the list can be split back into
    // the same pieces.
    EXPECT_EQ(CUtils::BuildStringFromCollection(std::list<std::string>{"a", "", "b"}, ';'), "a;;b");
    EXPECT_EQ(CUtils::BuildStringFromCollection(std::vector<int>{}, ','), "");
    EXPECT_EQ(CUtils::BuildStringFromCollection(std::vector<double>{0.5, 2}, ' '), "0.5 2");

    EXPECT_EQ(CUtils::BuildListFromString<int>("3,-1,20", ','), (std::vector<int>{3, -1, 20}));
    EXPECT_EQ(CUtils::BuildListFromString<std::string>("a,,b", ','),
              (std::vector<std::string>{"a", "", "b"}));
    // An empty text gives no elements at all, although an empty piece after a separator, as in
    // "1,x,", does count and becomes 0.
    EXPECT_TRUE(CUtils::BuildListFromString<int>("", ',').empty());
    // A piece that is not a number becomes 0 rather than failing the caller.
    EXPECT_EQ(CUtils::BuildListFromString<int>("1,x,", ','), (std::vector<int>{1, 0, 0}));
}

// --- Random choice ---

TEST(CUtilsRandomTest, WeightedChoiceAtTheBoundariesOfTheDraw) {
    struct Case {
        std::vector<float> weights;
        float draw;
        int index;
    };
    // The draw is scaled by the sum of the weights and then matched to the running total. For {1,
    // 2, 1} a draw of 0.25 lands on 1.0, just past the first weight, so index 1 is chosen; 0.75
    // lands on 3.0 and gives index 2. With no weights the result is -1.
    const Case cases[] = {
        {{1, 1}, 0.0f, 0},     {{1, 1}, 0.4999f, 0},
        {{1, 1}, 0.5f, 1},     {{1, 1}, 1.0f, 1},  // the top of the draw falls on the last index
        {{0, 1}, 0.0f, 1},                         // a zero weight is never chosen
        {{1, 0}, 1.0f, 1},                         // ...except as the last index at the very top
        {{3}, 0.7f, 0},        {{1, 2, 1}, 0.25f, 1},
        {{1, 2, 1}, 0.75f, 2}, {{}, 0.5f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUtils::ChooseWithProbsAt(c.weights, c.draw), c.index)
            << "draw " << c.draw << " over " << c.weights.size() << " weights";
    EXPECT_EQ(CUtils::ChooseRandomWithProbs({}), -1);
}

TEST(CUtilsRandomTest, ShuffleKeepsTheElementsAndFollowsTheSeed) {
    std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8}, b = a;
    Random::Seed(11);
    CUtils::Shuffle(a);
    Random::Seed(11);
    CUtils::Shuffle(b);
    // Compared before sorting, which destroys the shuffled order. The sorted copy then shows that
    // no element was lost or doubled.
    EXPECT_EQ(a, b);
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// --- Tree walks and geometry ---

class Marker : public Behaviour {};

TEST_F(CUtilsTest, TreeWalksFollowSceneOrderAndRangeQueriesKeepEmptyEntries) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root);
    auto* b = GameObject::Create("b", root);
    auto* c = GameObject::Create("c", root);
    b->SetActive(false);
    EXPECT_EQ(CUtils::GetChildren(root), (std::vector<GameObject*>{a, b, c}));
    EXPECT_EQ(CUtils::GetActiveChildren(root), (std::vector<GameObject*>{a, c}));

    auto* r1 = root->AddComponent<SpriteRenderer>();
    // Sits two levels below the root, so it is reached only if the walk goes past the direct
    // children.
    auto* r2 = GameObject::Create("deep", c)->AddComponent<SpriteRenderer>();
    r1->sortingOrder = 1;
    r2->sortingOrder = 5;
    CUtils::ChangeSortingLayerRecursively(root, "Top", 10);
    EXPECT_EQ(r1->sortingLayerName, "Top");
    EXPECT_EQ(r2->sortingLayerName, "Top");
    // The last argument is added to each order and does not replace it: 1 becomes 11 and 5 becomes
    // 15, so the renderers keep their order among themselves.
    EXPECT_EQ(r1->sortingOrder, 11);
    EXPECT_EQ(r2->sortingOrder, 15);

    a->layer = 3;
    c->layer = 3;
    auto* far = GameObject::Create("far", root);
    far->layer = 3;
    for (GameObject* o : {a, c, far}) o->AddComponent<Collider2D>()->radius = 0.5f;
    a->AddComponent<Marker>();
    far->AddComponent<Marker>();
    c->transform.anchoredPosition = a->transform.anchoredPosition + Vector2(0.5f, 0);  // in range, no Marker
    far->transform.anchoredPosition = a->transform.anchoredPosition + Vector2(5, 0);
    Vector3 centre = a->transform.WorldPosition();
    // The mask has one bit per layer, so 1 << 3 selects layer 3. The object c lies 0.5 away, but
    // its collider's radius of 0.5 reaches into the circle of 0.2; far, at a distance of 5, does
    // not.
    auto found = CUtils::GetObjectInRange<Marker>(centre, 0.2f, 1 << 3);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], a->GetComponent<Marker>());
    // A collider in range whose object lacks the wanted component still takes up an entry, as
    // null, so callers have to check each one.
    EXPECT_EQ(found[1], nullptr);
    EXPECT_TRUE(CUtils::GetObjectInRange<Marker>(centre, 0.2f, 1 << 4).empty());
}

TEST(CUtilsGeometryTest, SidesRotationsAndMidpoints) {
    EXPECT_EQ(CUtils::GetSign({0, 0}, {1, 0}, {0.5f, 1}), 1);
    EXPECT_EQ(CUtils::GetSign({0, 0}, {1, 0}, {0.5f, -1}), -1);
    // A point on the line counts as the positive side; the result here is 1, not 0.
    EXPECT_EQ(CUtils::GetSign({0, 0}, {1, 0}, {2, 0}), 1);  // on the line
    EXPECT_TRUE(CUtils::EqualVector3({1, 2, 3}, {1, 2, 3.0002f}));
    EXPECT_FALSE(CUtils::EqualVector3({1, 2, 3}, {1, 2, 3.001f}));

    // The point lies at (1, 0) from the pivot. A quarter turn about z makes that (0, 1), and
    // adding the pivot back gives (1, 2).
    Vector3 turned = CUtils::RotatePointAroundPivot({2, 1, 0}, {1, 1, 0}, {0, 0, 90});
    EXPECT_TRUE(CUtils::EqualVector3(turned, {1, 2, 0}));
    // The middle (1, 0) is moved by 1 at right angles to the segment, giving (1, 1).
    Vector3 mid = CUtils::GetMiddlePoint({0, 0, 0}, {2, 0, 0}, 1);
    EXPECT_TRUE(CUtils::EqualVector3(mid, {1, 1, 0}));
    // Equal end points have no direction to be perpendicular to, so the point comes back unmoved
    // whatever the offset.
    EXPECT_TRUE(CUtils::EqualVector3(CUtils::GetMiddlePoint({1, 1, 0}, {1, 1, 0}, 3), {1, 1, 0}));
}

// --- Network check against a local address ---

namespace {

// A listening socket on 127.0.0.1 that answers every request with a status line.
class LocalServer {
public:
    LocalServer() {
        // Non-blocking, so that accept returns at once when nobody is waiting; otherwise Serve
        // would stall the thread that also runs the frames.
        fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, which lets the system pick a free one; getsockname then
        // reads back which it was.
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t length = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
        port = ntohs(addr.sin_port);
        listen(fd, 4);
    }
    ~LocalServer() { Close(); }
    // Resetting the descriptor makes a second call do nothing, so the destructor may follow an
    // explicit Close.
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    // Takes at most one waiting client per call and returns straight away if there is none, so it
    // can be called before every frame.
    void Serve() {
        if (fd < 0) return;
        int client = accept(fd, nullptr, nullptr);
        if (client < 0) return;
        ++requests;
        // The array ends in a zero byte that is not part of the answer, hence the size minus one
        // in the write.
        const char answer[] = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";
        (void)!write(client, answer, sizeof answer - 1);
        close(client);
    }
    int fd = -1;
    int port = 0;
    int requests = 0;
};

class Host : public Behaviour {};

}  // namespace

TEST_F(CUtilsTest, ConnectUrlEndsSilentlyWhenTheAddressAnswers) {
    LocalServer server;
    auto* host = GameObject::Create("host")->AddComponent<Host>();
    bool disconnected = false;
    host->StartRoutine(CUtils::ConnectUrl("http://127.0.0.1:" + std::to_string(server.port) + "/ping",
                                          [&] { disconnected = true; }));
    // Server and routine share one thread and must take turns. The cap of 600 frames, ten seconds
    // at 60 per second, keeps a stuck routine from hanging the test.
    for (int i = 0; i < 600 && host->RunningRoutines() > 0; ++i) {
        server.Serve();
        Frames(1);
    }
    EXPECT_EQ(host->RunningRoutines(), 0);
    EXPECT_EQ(server.requests, 1);
    EXPECT_FALSE(disconnected);
}

TEST_F(CUtilsTest, ConnectUrlTriesTwiceTwoSecondsApartBeforeReportingTheLoss) {
    int port;
    {
        // Leaving the block closes the socket but keeps its port number, so connecting there is
        // refused quickly instead of timing out.
        LocalServer closed;  // a port nobody listens on once it is closed
        port = closed.port;
    }
    auto* host = GameObject::Create("host")->AddComponent<Host>();
    double reportedAt = -1;
    host->StartRoutine(
        CUtils::ConnectUrl("http://127.0.0.1:" + std::to_string(port), [&] { reportedAt = Time::time; }));
    for (int i = 0; i < 600 && host->RunningRoutines() > 0; ++i) Frames(1);
    EXPECT_EQ(host->RunningRoutines(), 0);
    // Both tries fail almost at once, so the two second pause between them makes up nearly all the
    // time. The value is absolute game time, so the bounds rely on the test starting near zero.
    EXPECT_GE(reportedAt, 2.0);
    EXPECT_LT(reportedAt, 2.5);
}
