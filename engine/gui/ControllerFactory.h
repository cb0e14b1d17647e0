#pragma once

#include "core/Message.h"
#include "gui/IController.h"

#include <functional>
#include <map>
#include <string>

// Constructors of objects by type name, each building its object from a set
// of named parameters. Scripts create controllers through it.
template <class T, class Key>
class VarlistObjectFactory
{
public:
	typedef std::function<T*(const VariableSet&)> Creator;

	// Registers a constructor; a name already taken keeps its first one.
	bool Register(const Key& key, Creator creator)
	{
		if (!creator || _creators.count(key) != 0) {
			return false;
		}
		_creators[key] = creator;
		return true;
	}

	bool IsRegistered(const Key& key) const { return _creators.count(key) != 0; }

	// A new object owned by the caller, or null when the name is unknown.
	T* Create(const Key& key, const VariableSet& parameters) const
	{
		auto it = _creators.find(key);
		if (it == _creators.end()) {
			return nullptr;
		}
		return it->second(parameters);
	}

private:
	std::map<Key, Creator> _creators;
};

typedef VarlistObjectFactory<IController, std::string> TControllerFactory;

namespace Core {
// The program-wide controller factory (the script global "controlFactory").
TControllerFactory& controllerFactory();
}
