#include "foundation/SerialWriter.h"

#include <cmath>

namespace lorimo::serial {

Writer::Writer(const Schema& schema) : schema_(schema), current_(&output_) {}

void Writer::AppendElement() {
    if (!current_->isArray())
        *current_ = Json::Value(Json::arrayValue);
    current_ = &current_->append(Json::Value());
}

const std::string& Writer::GetReferenceId(ReferableBase* object) {
    auto it = ids_.find(object);
    if (it != ids_.end())
        return it->second;
    std::string id = "ref_" + std::to_string(counter_);
    ++counter_;
    queue_.push_back(object);
    return ids_.emplace(object, std::move(id)).first->second;
}

ErrorCode Writer::WriteDocument(const DocumentHeader& header, ReferableBase* root, Json::Value& json) {
    Json::Value* const savedCurrent = current_;
    const std::vector<PathElement> savedPath = path_;
    output_ = Json::Value(Json::objectValue);
    version_ = header.version;
    current_ = &output_;

    if (!root) {
        SetError(ErrorCode::MissingRootObject);
    } else {
        const std::string& rootId = GetReferenceId(root);
        output_["doctype"] = header.doctype;
        output_["version"] = header.version;
        output_["root"] = rootId;
        Json::Value& objects = output_["objects"] = Json::Value(Json::arrayValue);
        while (!queue_.empty()) {
            path_.clear();
            current_ = &objects.append(Json::Value());
            ReferableBase* object = queue_.front();
            queue_.pop_front();
            object->Write(*this);
            if (HasError())
                break;
        }
    }
    current_ = savedCurrent;
    path_ = savedPath;
    if (HasError())
        return error_;
    json.swap(output_);
    output_ = Json::Value();
    return ErrorCode::NoError;
}

void Writer::WriteFloat(float value) {
    WriteDouble(static_cast<double>(value));
}

void Writer::WriteDouble(double value) {
    if (std::isnan(value))
        *current_ = Json::Value("nan");
    else if (std::isinf(value))
        *current_ = Json::Value(value > 0 ? "inf" : "-inf");
    else
        *current_ = Json::Value(value);
}

bool Writer::BeginObject(ReferableBase& object, TypeTag tag, const char* typeName) {
    const std::string& id = GetReferenceId(&object);
    PushField(id.c_str());
    PushField(typeName);
    if (!schema_.IsRegistered(tag)) {
        Fail(ErrorCode::UnregisteredType, "{loc}");
        return false;
    }
    (*current_)["id"] = id;
    (*current_)["type"] = typeName;
    current_ = &((*current_)["fields"] = Json::Value(Json::objectValue));
    return true;
}

void Writer::WriteEnumValue(TypeTag tag, int64_t value) {
    const Schema::EnumTable* table = schema_.FindEnum(tag);
    if (table) {
        auto it = table->names.find(value);
        if (it != table->names.end()) {
            *current_ = Json::Value(it->second);
            return;
        }
    }
    Fail(ErrorCode::InvalidEnumValue, "{loc}");
}

void Writer::WriteReference(const RefBase& ref, bool optional) {
    ReferableBase* target = ref.Get();
    if (!target) {
        if (optional)
            *current_ = Json::Value(Json::nullValue);
        else
            Fail(ErrorCode::NullReference, "{loc}");
        return;
    }
    if (!ref.Accepts(version_, target)) {
        Fail(ErrorCode::InvalidReferenceType, "{loc}");
        return;
    }
    *current_ = Json::Value(GetReferenceId(target));
}

bool Writer::BeginSumValue(TypeTag tag, const char* name, bool allowed) {
    if (!allowed) {
        Fail(ErrorCode::InvalidVariantType, "{loc}");
        return false;
    }
    if (!schema_.IsRegistered(tag)) {
        Fail(ErrorCode::UnregisteredType, "{loc}");
        return false;
    }
    *current_ = Json::Value(Json::objectValue);
    (*current_)["type"] = name;
    current_ = &((*current_)["value"] = Json::Value(Json::objectValue));
    return true;
}

}  // namespace lorimo::serial
