#pragma once
// A page of a server list.

#include "models/readers.h"

#include <QList>
#include <functional>

// A page of a server list, built from the whole reply ({data, pagination}).
template <typename T>
struct Paged {
    using ItemParser = std::function<T(const Json &)>;

    QList<T> items;
    qint64 page = 1;
    qint64 pages = 1;
    qint64 total = 0;

    static Paged fromJson(const Json &reply, const ItemParser &parse)
    {
        const Json &pagination = models::optionalObject(reply, "pagination");
        Paged result;
        result.items = models::parseObjects(models::optionalList(reply, "data"), parse,
                                            models::NonObjects::Fail);
        result.page = models::asInt(models::member(pagination, "page"), 1);
        result.pages = models::asInt(models::member(pagination, "pages"), 1);
        result.total = models::asInt(models::member(pagination, "total"), 0);
        return result;
    }
};
