// Micro-benchmarks of what every command line goes through: the word search,
// the dispatcher with a move, the room view and the console's conversions,
// plus one whole game in memory for the battles. Each benchmark also checks
// that it measured what it claims to, and the run fails when one did not.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "console/codec.h"
#include "console/console.h"
#include "console/device.h"
#include "console/memory_console.h"
#include "explore/commands.h"
#include "explore/room_view.h"
#include "explore/words.h"
#include "tests/fresh_game.h"
#include "world/entities.h"
#include "world/world.h"

namespace {

bool failed = false;

void Fail(benchmark::State& state, const char* why) {
  failed = true;
  state.SkipWithError(why);
}

bool Has(std::wstring_view text, std::wstring_view part) {
  return text.find(part) != std::wstring_view::npos;
}

int CountOf(std::wstring_view text, std::wstring_view part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::wstring_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The room view the hero gets in the torture room: picture, title,
// description and the key on the floor.
std::wstring TortureRoomView(MemoryConsole& console) {
  StartFreshGame(console);
  Hero->room = TortureRoom;
  ShowRoom(*Hero);
  return console.TakeOutput();
}

// A long line that keeps the search busy: it is full of near misses of
// "возьми" and "подбери" and ends in |tail|.
std::wstring LongLine(size_t bytesWanted, std::wstring_view tail) {
  const std::wstring_view filler =
      L"вот подвал, в подвале пол, по полу ползёт возня и подбегает вода. ";
  std::wstring line;
  // Cyrillic letters take two bytes in UTF-8, as the player typed them.
  while (line.size() * 2 < bytesWanted) line.append(filler);
  line.append(tail);
  return line;
}

// With |hit| the word comes last: every word before it is searched through
// in vain; without, the whole line is.
void BM_ContainsAny(benchmark::State& state, bool hit) {
  const std::u16string line =
      ToUtf16(LongLine(state.range(0), hit ? L" подбери ключ" : L""));
  bool found = false;
  for (auto _ : state) {
    found = ContainsAny(line, {L"возьми", L"подбери"});
    benchmark::DoNotOptimize(found);
  }
  if (found != hit) Fail(state, "the search found the wrong answer");
  state.SetBytesProcessed(state.iterations() * line.size() * sizeof(wchar_t));
}
BENCHMARK_CAPTURE(BM_ContainsAny, Miss, false)->Arg(4 << 10)->Arg(16 << 10);
BENCHMARK_CAPTURE(BM_ContainsAny, HitAtEnd, true)->Arg(4 << 10)->Arg(16 << 10);

// The hero walks between the cell and the corridor: the dispatcher, the move
// and the room view, as a player's command goes. The output is taken every
// time, so the console does not grow.
void BM_DispatchMove(benchmark::State& state) {
  MemoryConsole console;
  StartFreshGame(console);
  SendEnemiesAway();
  const std::u16string north = u"иди север";
  const std::u16string south = u"иди юг";
  bool goNorth = true;
  std::wstring last;
  size_t written = 0;
  try {
    for (auto _ : state) {
      DispatchCommand(goNorth ? north : south);
      goNorth = !goNorth;
      last = console.TakeOutput();
      written += last.size();
    }
  } catch (const ProgramEnd&) {
    Fail(state, "the game ended while walking");
  }
  Room* expected = goNorth ? HeroCell : DraughtyCorridorEast;
  if (Hero->room != expected || !Has(last, expected->description) ||
      console.pauses() != 0) {
    Fail(state, "the hero did not walk between the cell and the corridor");
  }
  state.SetBytesProcessed(written * sizeof(wchar_t));
  ReleaseWorld();
}
BENCHMARK(BM_DispatchMove);

void BM_ShowRoom(benchmark::State& state) {
  MemoryConsole console;
  StartFreshGame(console);
  Hero->room = TortureRoom;
  std::wstring view;
  for (auto _ : state) {
    ShowRoom(*Hero);
    view = console.TakeOutput();
  }
  if (!Has(view, TortureRoom->picture) || !Has(view, Key->floorText)) {
    Fail(state, "the room view lacks the picture or the key");
  }
  state.SetBytesProcessed(state.iterations() * view.size() * sizeof(wchar_t));
  ReleaseWorld();
}
BENCHMARK(BM_ShowRoom);

// What the real console does with a room view before it writes it out. The
// buffer keeps its capacity between views, as the console's does.
void BM_EncodeRoomView(benchmark::State& state) {
  MemoryConsole console;
  const std::wstring view = TortureRoomView(console);
  ReleaseWorld();
  std::string bytes;
  for (auto _ : state) {
    bytes.clear();
    Encode(Charset::kUtf8, view, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  if (view.empty() || DecodeAll(Charset::kUtf8, bytes) != view) {
    Fail(state, "the encoded view does not decode back");
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_EncodeRoomView);

// A typed command line, one character at a time, as the console reads it.
void BM_DecodeCommandLine(benchmark::State& state) {
  const std::string typed = "посмотри ключ и иди на северо-запад\n";
  std::wstring line;
  for (auto _ : state) {
    line.clear();
    for (size_t at = 0; at < typed.size();) {
      wchar_t c;
      at += Decode(Charset::kUtf8, typed.data() + at, typed.size() - at,
                   false, c);
      line.push_back(c);
    }
    benchmark::DoNotOptimize(line.data());
  }
  if (line != L"посмотри ключ и иди на северо-запад\n") {
    Fail(state, "the command line decoded wrongly");
  }
  state.SetBytesProcessed(state.iterations() * typed.size());
}
BENCHMARK(BM_DecodeCommandLine);

// A whole game from the first view: all four battles won, then a quit word.
// The weapon menu reads its slot on a line of its own, and the next line is
// the next key.
const char kWinningGame[] =
    "а\nа\nа\nа\n"
    "иди север\n"
    "а\nа\nа\nа\nа\nа\nа\n"
    "иди восток\nиди север\nиди запад\n"
    "в\n2\nа\nа\nа\n"
    "иди восток\nиди восток\n"
    "а\nа\nа\n"
    "выход\n";

void BM_WinningGame(benchmark::State& state) {
  MemoryConsole console;
  std::wstring transcript;
  bool quit = false;
  for (auto _ : state) {
    StartFreshGame(console, kWinningGame);
    quit = false;
    try {
      RunCommandLoop();
    } catch (const ProgramEnd&) {
      quit = console.unread() == 0;
    }
    transcript = console.TakeOutput();
  }
  if (!quit || CountOf(transcript, L"Ты выиграл бой.") != 4 ||
      Hero == nullptr || Hero->room != LampCorridor) {
    Fail(state, "the winning game did not win all four battles");
  }
  // Every other answer of the battle means a key went astray.
  for (const wchar_t* astray : {L"Такой команды нет.", L"Такого вооружения",
                                L"Этот слот пока пуст.", L"Ты проиграл"}) {
    if (CountOf(transcript, astray) != 0) {
      Fail(state, "a battle key went astray");
    }
  }
  state.SetBytesProcessed(state.iterations() * transcript.size() *
                          sizeof(wchar_t));
  ReleaseWorld();
}
BENCHMARK(BM_WinningGame);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return failed ? 1 : 0;
}
