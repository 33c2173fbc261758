/*
 * Reorders a line for drawing from left to right. The line is cut into clusters, each a character
 * with its combining marks, and order lists for each shown place the cluster that goes there. Runs
 * that begin with a right-to-left letter are reversed unit by unit, a number counting as one unit;
 * the bytes are then copied out in that order.
 */
#include "text/visual_order.h"

#include <utility>

#include "text/encoding.h"

namespace vcl {

namespace {

enum class Direction { kLeft, kRight, kNumber, kNeutral, kMark, kBreak };

Direction DirectionOf(char32_t Character) {
  const auto in = [Character](char32_t First, char32_t Last) {
    return Character >= First && Character <= Last;
  };
  if (Character == '\t') return Direction::kBreak;
  // Marks are drawn on the character before them and move with it.
  if (IsCombiningMark(Character)) return Direction::kMark;
  // These blocks also contain the Arabic digits, which are picked out as numbers because they run
  // left to right.
  if (in(0x0590, 0x08FF) || in(0xFB1D, 0xFDFF) || in(0xFE70, 0xFEFF) || Character == 0x200F) {
    return in(0x0660, 0x0669) || in(0x06F0, 0x06F9) ? Direction::kNumber : Direction::kRight;
  }
  if (in('0', '9')) return Direction::kNumber;
  // ASCII digits have already returned above, so this leaves spaces, punctuation and control
  // characters.
  if (Character < 0x80 && !in('A', 'Z') && !in('a', 'z')) return Direction::kNeutral;
  if (in(0x00A0, 0x00BF) || in(0x2000, 0x206F) || in(0x20A0, 0x20CF)) return Direction::kNeutral;
  return Direction::kLeft;
}

// A character with the marks drawn on it.
struct Cluster {
  std::size_t begin;
  std::size_t end;
  Direction direction;
};

}  // namespace

std::string VisualOrder(std::string_view Line, std::vector<std::size_t>* Moved) {
  std::vector<Cluster> clusters;
  for (std::size_t at = 0; at < Line.size();) {
    std::size_t size = 0;
    const Direction direction = DirectionOf(DecodeUtf8(Line, at, size));
    // A mark at the very start has no character to join and becomes a neutral cluster of its own.
    if (direction == Direction::kMark && !clusters.empty()) {
      clusters.back().end = at + size;
    } else {
      clusters.push_back(
          {at, at + size, direction == Direction::kMark ? Direction::kNeutral : direction});
    }
    at += size;
  }
  // Runs that start with a right-to-left letter and end with one or with
  // a number after one; the neutrals after such a run keep their place.
  std::vector<std::size_t> order(clusters.size());
  // Starts as the identity, so clusters outside the runs stay where they are, including a number
  // standing before the first right-to-left letter.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (std::size_t first = 0; first < clusters.size();) {
    if (clusters[first].direction != Direction::kRight) {
      ++first;
      continue;
    }
    // last moves only on a letter or number, so trailing neutrals stay outside the run. With R for
    // such letters, "R1 R2 space 1 2 space x" has its run end at the digit 2 and is shown as "1 2
    // space R2 R1 space x".
    std::size_t last = first;
    for (std::size_t i = first + 1; i < clusters.size(); ++i) {
      const Direction direction = clusters[i].direction;
      if (direction == Direction::kLeft || direction == Direction::kBreak) break;
      if (direction == Direction::kRight || direction == Direction::kNumber) last = i;
    }
    // Right to left, but a number's digits (and what stands between
    // them, as in 1.5) left to right.
    std::vector<std::pair<std::size_t, std::size_t>> units;
    const auto separator = [&](std::size_t At) {
      const Cluster& cluster = clusters[At];
      return cluster.end - cluster.begin == 1 &&
             (Line[cluster.begin] == '.' || Line[cluster.begin] == ',');
    };
    for (std::size_t i = first; i <= last; ++i) {
      std::size_t end = i;
      // Extends the unit over adjacent digits, and over a single "." or "," only when another
      // digit follows within the run.
      while (clusters[i].direction == Direction::kNumber && end < last) {
        if (clusters[end + 1].direction == Direction::kNumber) {
          ++end;
        } else if (end + 2 <= last && separator(end + 1) &&
                   clusters[end + 2].direction == Direction::kNumber) {
          end += 2;
        } else {
          break;
        }
      }
      units.emplace_back(i, end);
      i = end;
    }
    std::size_t slot = first;
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
      for (std::size_t i = unit->first; i <= unit->second; ++i) order[slot++] = i;
    }
    first = last + 1;
  }
  std::string shown;
  shown.reserve(Line.size());
  // The clusters cover every byte of Line, so each of these zeros is replaced below.
  if (Moved != nullptr) Moved->assign(Line.size(), 0);
  for (std::size_t index : order) {
    const Cluster& cluster = clusters[index];
    for (std::size_t at = cluster.begin; at < cluster.end; ++at) {
      // Uses the length of shown before the cluster is appended, so it has to run before the
      // append.
      if (Moved != nullptr) (*Moved)[at] = shown.size() + (at - cluster.begin);
    }
    shown.append(Line.substr(cluster.begin, cluster.end - cluster.begin));
  }
  return shown;
}

}  // namespace vcl
