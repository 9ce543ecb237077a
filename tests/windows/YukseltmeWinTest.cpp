// The elevation facts of the process under Wine: the token answers, and it
// agrees with the Administrators membership of the same token; our own
// executable's path is found.
#include "yukseltme_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(YukseltmeWin, BelirtecYanitVerirVeYoneticiUyeligiyleTutarli) {
  const std::optional<bool> yukseltilmis = yukseltme_win::yukseltilmisMi();
  ASSERT_TRUE(yukseltilmis.has_value());
  // An elevated token has the Administrators group enabled; a filtered or a
  // standard user's token does not.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID yoneticiler = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                       &yoneticiler));
  BOOL uye = FALSE;
  ASSERT_TRUE(CheckTokenMembership(nullptr, yoneticiler, &uye));
  FreeSid(yoneticiler);
  EXPECT_EQ(*yukseltilmis, uye != FALSE);
}

TEST(YukseltmeWin, KendiYoluBuProgram) {
  const std::wstring yol = yukseltme_win::kendiYolu();
  ASSERT_FALSE(yol.empty());
  const std::wstring ad = yol.substr(yol.find_last_of(L"\\/") + 1);
  EXPECT_EQ(CompareStringOrdinal(ad.c_str(), -1, L"yukseltme_win_test.exe", -1, TRUE), CSTR_EQUAL);
  EXPECT_NE(GetFileAttributesW(yol.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
