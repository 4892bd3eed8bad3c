// Data engines: running a data source and writing its data packet.
#include "server/TDataEngine.h"

#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TADOStoredProc.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "server/TOstraParams.h"

namespace vr {

TDataEngine::TDataEngine() = default;
TDataEngine::~TDataEngine() = default;

int32_t TDataEngine::CreateNewDataEngine(const AnsiString& ConnectioinName, const AnsiString& SQLString,
                                         const AnsiString& DataSourceName, int32_t DataSourceType,
                                         const AnsiString& ParentSourceName, const AnsiString& MastSourceName,
                                         const AnsiString& MastIndexName, const AnsiString& MastDetailName) {
  connectionName_ = ConnectioinName;
  sql_ = SQLString;
  dataSourceName_ = DataSourceName;
  dataSourceType_ = DataSourceType;
  parentSourceName_ = ParentSourceName;
  mastSourceName_ = MastSourceName;
  mastIndexName_ = MastIndexName;
  detailIndexName_ = MastDetailName;
  substitutedSql_.clear();
  hasRun_ = false;
  return 0;
}

void TDataEngine::RunDataSource(TOstraParams&) { throw Exception("TDataEngine::RunDataSource: not built yet"); }
void TDataEngine::WritePacket(TStream&) const {}
AnsiString TDataEngine::PacketText() const { return {}; }
AnsiString TDataEngine::DescribeDataSource() const { return {}; }
void TDataEngine::CollectFields(TDataSet&) {}
void TDataEngine::RunQuery(TOstraParams&) {}
void TDataEngine::RunStoredProc(TOstraParams&) {}

AnsiString SubstituteSqlParams(const AnsiString& sql, const TOstraParams&) { return sql; }

}  // namespace vr
