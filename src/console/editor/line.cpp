#include "line.h"

#include <algorithm>

namespace line_editor {

void Line::Insert(const char* bytes, std::size_t size) {
  Replace(Offset(cursor_), 0, bytes, size);
}

void Line::Erase(std::size_t first, std::size_t last) {
  if (first < last) Replace(Offset(first), Offset(last) - Offset(first), nullptr, 0);
}

void Line::SetText(const std::string& text) {
  Replace(0, text_.size(), text.data(), text.size());
  cursor_ = clusters_.size();
}

std::string Line::Take() {
  std::string text = std::move(text_);
  text_.clear();
  clusters_.clear();
  cursor_ = 0;
  changed_ = kUnchanged;
  return text;
}

// The first cluster that starts at `offset` or after it.
std::size_t Line::ClusterAt(std::size_t offset) const {
  // Typing goes on at the line's end, where nothing need be searched.
  if (clusters_.empty() || clusters_.back().offset < offset) return clusters_.size();
  if (clusters_.back().offset == offset) return clusters_.size() - 1;
  return std::lower_bound(clusters_.begin(), clusters_.end(), offset,
                          [](const Cluster& c, std::size_t o) { return c.offset < o; }) -
         clusters_.begin();
}

// Replaces `removed` bytes of the line at `at` with `size` bytes; the cursor stays after what
// it was after.
void Line::Replace(std::size_t at, std::size_t removed, const char* bytes, std::size_t size) {
  std::size_t cursor = Offset(cursor_);
  if (cursor >= at + removed) {
    cursor = cursor - removed + size;
  } else if (cursor > at) {
    cursor = at;
  }
  text_.replace(at, removed, bytes, size);
  Resplit(at, removed, size);
  cursor_ = ClusterAt(cursor);
}

// The clusters are what the bytes are: after a change at `at` (a cluster's start) they are found
// again from the cluster before it (a character cut short there may be whole now, a mark goes
// with it) until they meet the old ones after the change, which stay, moved.
void Line::Resplit(std::size_t at, std::size_t removed, std::size_t added) {
  const auto bytes = [&](std::size_t offset) {
    return reinterpret_cast<const unsigned char*>(text_.data() + offset);
  };
  const std::size_t before = ClusterAt(at);
  std::size_t first = before > 0 ? before - 1 : 0;
  // A character cut short there may now begin with a mark, which goes with the one before.
  if (first > 0) {
    const std::size_t offset = clusters_[first].offset;
    const std::size_t size = CharacterAt(charset_, text_, offset);
    if (LookOf(charset_, bytes(offset), size) == Look::kMark) --first;
  }
  std::size_t old = ClusterAt(at + removed);
  const auto moved = [&](std::size_t i) { return clusters_[i].offset - removed + added; };
  std::vector<Cluster>& found = found_;
  found.clear();
  std::size_t q = first < clusters_.size() ? clusters_[first].offset : 0;
  for (std::size_t size; q < text_.size(); q += size) {
    while (old < clusters_.size() && moved(old) < q)
      ++old;
    size = CharacterAt(charset_, text_, q);
    const Look look = LookOf(charset_, bytes(q), size);
    if (look == Look::kMark && !found.empty()) continue;  // it goes with the character before it
    if (old < clusters_.size() && moved(old) == q) break;
    found.push_back(Cluster{q, look, static_cast<std::uint8_t>(size)});
  }
  if (q == text_.size()) old = clusters_.size();
  // The cluster before the change stays as it was if it is the same.
  const bool same = first < before && !found.empty() && found[0].look == clusters_[first].look &&
                    (found.size() > 1 ? found[1].offset : q) == at;
  for (std::size_t i = old; i < clusters_.size(); ++i)
    clusters_[i].offset = moved(i);
  clusters_.erase(clusters_.begin() + first + same, clusters_.begin() + old);
  clusters_.insert(clusters_.begin() + first + same, found.begin() + same, found.end());
  changed_ = std::min(changed_, first + same);
}

bool Line::IsBlank(std::size_t cluster) const {
  const char c = text_[clusters_[cluster].offset];
  return c == ' ' || c == '\t';
}

std::size_t Line::WordStart() const {
  std::size_t i = cursor_;
  while (i > 0 && IsBlank(i - 1))
    --i;
  while (i > 0 && !IsBlank(i - 1))
    --i;
  return i;
}

std::size_t Line::WordEnd() const {
  std::size_t i = cursor_;
  while (i < clusters_.size() && IsBlank(i))
    ++i;
  while (i < clusters_.size() && !IsBlank(i))
    ++i;
  return i;
}

}  // namespace line_editor
