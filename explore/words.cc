#include "explore/words.h"

namespace {

const std::wstring_view kTake[] = {L"возьми", L"подбери"};
const std::wstring_view kDrop[] = {L"брось", L"выброси"};
const std::wstring_view kLook[] = {L"посмотри", L"погляди"};
const std::wstring_view kGo[] = {L"иди"};
const std::wstring_view kHelp[] = {L"help", L"помощь", L"справка"};
const std::wstring_view kQuit[] = {L"выход", L"выйди"};

const CommandWords kCommands[] = {
    {Command::kTake, kTake}, {Command::kDrop, kDrop},
    {Command::kLook, kLook}, {Command::kGo, kGo},
    {Command::kHelp, kHelp}, {Command::kQuit, kQuit},
};

const std::wstring_view kNorth[] = {L"вперед", L"вперёд", L"верх", L"север"};
const std::wstring_view kSouth[] = {L"назад", L"вниз", L"юг"};
const std::wstring_view kEast[] = {L"право", L"восток"};
const std::wstring_view kWest[] = {L"лево", L"запад"};

const DirectionWords kDirections[] = {
    {North, kNorth, L"вперёд"},
    {South, kSouth, L"назад"},
    {East, kEast, L"направо"},
    {West, kWest, L"налево"},
};

}  // namespace

const std::span<const CommandWords> kCommandWords = kCommands;
const std::span<const DirectionWords> kDirectionWords = kDirections;

bool ContainsAny(std::wstring_view line,
                 std::span<const std::wstring_view> words) {
  for (std::wstring_view word : words) {
    if (line.find(word) != std::wstring_view::npos) return true;
  }
  return false;
}

std::span<const std::wstring_view> WordsOf(Command command) {
  for (const CommandWords& entry : kCommands) {
    if (entry.command == command) return entry.words;
  }
  return {};
}

const DirectionWords& WordsOf(Direction exit) { return kDirections[exit]; }

std::wstring Listed(std::span<const std::wstring_view> words) {
  std::wstring listed;
  for (std::wstring_view word : words) {
    if (!listed.empty()) listed += L", ";
    listed += word;
  }
  return listed;
}

std::wstring Listed(std::initializer_list<Direction> ways) {
  std::wstring listed;
  for (Direction way : ways) {
    if (!listed.empty()) listed += L"; ";
    listed += Listed(WordsOf(way).words);
  }
  return listed;
}
