#include "ZQABasUtlUrlParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UrlCase {
  char const* url;
  bool isUrl;
  char const* user;
  char const* pass;
  char const* host;
  char const* port;
  char const* path;
};

std::string Text(cow_String const& text) { return std::string(text.CStr(), static_cast<std::size_t>(text.Length())); }

void ExpectParts(UrlCase const& c) {
  SCOPED_TRACE(c.url);
  cow_String url(c.url);
  using P = ZQABasUtlUrlParser;
  EXPECT_EQ(c.isUrl, P::IsUrl(url));
  EXPECT_EQ(c.user, Text(P::GetUser(url)));
  EXPECT_EQ(c.pass, Text(P::GetPass(url)));
  EXPECT_EQ(c.host, Text(P::GetHost(url)));
  EXPECT_EQ(c.port, Text(P::GetPort(url)));
  EXPECT_EQ(c.path, Text(P::GetPath(url)));
  EXPECT_EQ(*c.user != 0, P::HasUser(url));
  EXPECT_EQ(*c.pass != 0, P::HasPass(url));
  EXPECT_EQ(*c.host != 0, P::HasHost(url));
  EXPECT_EQ(*c.port != 0, P::HasPort(url));
  EXPECT_EQ(*c.path != 0, P::HasPath(url));
}

}  // namespace

TEST(UrlParserTest, WellFormedUrlsYieldEachPartThatIsPresent) {
  UrlCase const cases[] = {
      {"zbxrdb://alice:s3cret@db.example:5000/dir/f.zdb", true, "alice", "s3cret", "db.example", "5000", "dir/f.zdb"},
      {"zbxrdb://h:5000//abs/dir/f.zdb", true, "", "", "h", "5000", "/abs/dir/f.zdb"},
      {"zbxrdb://localhost/rel/f.zdb", true, "", "", "localhost", "", "rel/f.zdb"},
      {"zbxrdb://bob@h/x", true, "bob", "", "h", "", "x"},
      {"zbxrdb://bob:@h:7/x", true, "bob", "", "h", "7", "x"},
      // The last "@" of the authority ends the user information.
      {"zbxrdb://u:p@ss@h:1/x", true, "u", "p@ss", "h", "1", "x"},
      // ":" and "@" after the authority's slash belong to the path.
      {"zbxrdb://h:1/a:b@c/d", true, "", "", "h", "1", "a:b@c/d"},
      {"zbxrdb://h", true, "", "", "h", "", ""},
      {"zbxrdb://h:5000", true, "", "", "h", "5000", ""},
      {"zbxrdb://h/", true, "", "", "h", "", ""},
      {"zbxrdb://h/$SCRATCHDIR_RHOST/f.zdb", true, "", "", "h", "", "$SCRATCHDIR_RHOST/f.zdb"},
  };
  for (UrlCase const& c : cases) ExpectParts(c);
}

TEST(UrlParserTest, MalformedUrlsHaveNoParts) {
  UrlCase const cases[] = {
      {"zbxrdb://", false, "", "", "", "", ""},
      {"zbxrdb://:12/x", true, "", "", "", "", ""},
      {"zbxrdb:///x", true, "", "", "", "", ""},
      {"zbxrdb://h:50a0/x", true, "", "", "", "", ""},
      {"zbxrdb://h:/x", true, "", "", "", "", ""},
      {"zbxrdb://h:-1/x", true, "", "", "", "", ""},
      {"zbxrdb://@h/x", true, "", "", "", "", ""},
      {"zbxrdb://:pw@h/x", true, "", "", "", "", ""},
      {"http://h/x", false, "", "", "", "", ""},
      {"ZBXRDB://h/x", false, "", "", "", "", ""},
      {"zbxrdb:/h/x", false, "", "", "", "", ""},
      {" zbxrdb://h/x", false, "", "", "", "", ""},
      {"/data/zbxrdb://h/x", false, "", "", "", "", ""},
      {"", false, "", "", "", "", ""},
  };
  for (UrlCase const& c : cases) ExpectParts(c);
}
