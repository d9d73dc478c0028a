/*
 * Lets a coroutine read an API failure from the result of a GET, so that callers need no try
 * block.
 */
#include "screens/email/email_ui.h"

#include "api/api_client.h"
#include "models/readers.h"

namespace email_ui {

QCoro::Task<Loaded> load(QString path, Query query)
{
    Loaded loaded;
    try {
        const Json reply = co_await ApiClient::instance().get(path, query);
        loaded.data = models::member(reply, "data");
    } catch (const ApiException &e) {
        loaded.error = e.error;
    }
    co_return loaded;
}

} // namespace email_ui
