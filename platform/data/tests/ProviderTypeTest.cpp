// The provider codes that project files keep for stored-procedure
// parameters, reached from the driver's ODBC types through the one type map.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include "platform/data/OdbcTypeMap.h"

using namespace vr;

TEST(ProviderTypes, FollowTheOdbcTypeMap) {
  struct Case {
    int sqlType;
    long long size;
    int digits;
    int provider;
  };
  const Case cases[] = {
      {SQL_INTEGER, 10, 0, 3},      {SQL_SMALLINT, 5, 0, 2},       {SQL_BIGINT, 19, 0, 20},
      {SQL_DOUBLE, 15, 0, 5},       {SQL_NUMERIC, 10, 2, 131},     {SQL_BIT, 1, 0, 11},
      {SQL_VARCHAR, 50, 0, 200},    {SQL_WVARCHAR, 50, 0, 202},    {SQL_CHAR, 10, 0, 129},
      {SQL_WVARCHAR, 100000, 0, 203}, {SQL_TYPE_DATE, 10, 0, 133}, {SQL_TYPE_TIME, 8, 0, 134},
      {SQL_TYPE_TIMESTAMP, 26, 6, 135}, {SQL_VARBINARY, 16, 0, 204}, {SQL_LONGVARBINARY, -1, 0, 205},
      {SQL_GUID, 36, 0, 72},        {-999, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProviderTypeFromFieldType(FieldTypeFromSqlType(c.sqlType, c.size, c.digits)), c.provider) << c.sqlType;
}
