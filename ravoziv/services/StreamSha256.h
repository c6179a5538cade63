// SHA-256 fed a chunk at a time, through OpenSSL: it uses the processor's SHA instructions where
// there are some, several times the speed of a portable implementation on files of hundreds of
// megabytes (journal archives, downloaded models). It leaves OpenSSL's configuration and
// providers unstarted, so a desk that only hashes holds none of them.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace quorvane {

class StreamSha256 {
public:
    StreamSha256();
    ~StreamSha256();
    StreamSha256(const StreamSha256&) = delete;
    StreamSha256& operator=(const StreamSha256&) = delete;
    void add(QByteArrayView bytes);
    // 64 lower-case hex digits; the hash is finished after this.
    QString hex();

private:
    void* context_;
};

} // namespace quorvane
