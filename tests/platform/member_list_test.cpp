// The member list modules walk every frame: joining order, holes left by members that leave,
// members joining or leaving during a walk, and copies that do not share a place.
#include "platform/core/member_list.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace eng::testing {
namespace {

struct Owner;
struct Member {
  int id = 0;
  MemberSlot<Owner> slot;
};
struct Owner {
  MemberList<Member, Owner, &Member::slot> list{*this};
};

std::vector<int> walk(const Owner& o) {
  std::vector<int> ids;
  o.list.forEach([&](Member& m) { ids.push_back(m.id); });
  return ids;
}

TEST(MemberListTest, KeepsJoiningOrderThroughHolesAndCompaction) {
  Owner o, other;
  std::deque<Member> members(5);
  for (int i = 0; i < 5; ++i) {
    members[static_cast<std::size_t>(i)].id = i;
    o.list.add(members[static_cast<std::size_t>(i)]);
  }
  o.list.add(members[0]);      // listed already
  other.list.add(members[1]);  // listed by another owner
  other.list.remove(members[2]);  // not listed there
  EXPECT_EQ(other.list.size(), 0u);
  EXPECT_EQ(members[1].slot.owner, &o);

  o.list.remove(members[1]);
  o.list.remove(members[3]);
  o.list.remove(members[3]);  // twice: no second hole
  EXPECT_EQ(o.list.size(), 3u);
  EXPECT_EQ(walk(o), (std::vector<int>{0, 2, 4}));
  o.list.compact();
  EXPECT_EQ(walk(o), (std::vector<int>{0, 2, 4}));
  o.list.add(members[1]);  // joins again, at the end
  o.list.remove(members[2]);  // its index was moved by the compaction
  o.list.compact();
  EXPECT_EQ(walk(o), (std::vector<int>{0, 4, 1}));
  EXPECT_EQ(o.list.size(), 3u);

  // A copy starts outside any list.
  Member copy = members[0];
  EXPECT_EQ(copy.slot.owner, nullptr);
  copy.slot = members[4].slot;
  EXPECT_EQ(copy.slot.owner, nullptr);
}

TEST(MemberListTest, MembersJoiningDuringAWalkWaitAndLeaversAreSkipped) {
  Owner o;
  std::deque<Member> members(4);
  for (int i = 0; i < 3; ++i) {
    members[static_cast<std::size_t>(i)].id = i;
    o.list.add(members[static_cast<std::size_t>(i)]);
  }
  members[3].id = 3;
  std::vector<int> seen;
  o.list.forEach([&](Member& m) {
    seen.push_back(m.id);
    if (m.id == 0) {
      o.list.remove(members[1]);
      o.list.add(members[3]);
    }
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));
  EXPECT_EQ(walk(o), (std::vector<int>{0, 2, 3}));
}

}  // namespace
}  // namespace eng::testing
